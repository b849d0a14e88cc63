#include "FileVersion.h"

TFileVersion AppFileVersion()
{
    TFileVersion v;
#ifdef APP_VERSION_MAJOR
    v.Valid = true;
    v.Major = APP_VERSION_MAJOR;
    v.Minor = APP_VERSION_MINOR;
    v.Release = APP_VERSION_PATCH + 0;
    v.Build = APP_VERSION_TWEAK + 0;
#endif
    return v;
}

QString FormatVersion(const TFileVersion &version, bool full)
{
    if (!version.Valid)
        return QString();
    if (full)
        return QString::asprintf("%d.%d.%d.%d", version.Major, version.Minor, version.Release,
                                 version.Build);
    return QString::asprintf("%d.%d", version.Major, version.Minor);
}
