/*
 * Builds the program's version from the build's APP_VERSION_* macros and formats it as text.
 */
#include "FileVersion.h"

FileVersion appFileVersion()
{
    FileVersion v;
#ifdef APP_VERSION_MAJOR
    v.valid = true;
    v.major = APP_VERSION_MAJOR;
    v.minor = APP_VERSION_MINOR;
    // The "+ 0" lets a patch or tweak macro that is defined but empty still compile, as zero.
    v.release = APP_VERSION_PATCH + 0;
    v.build = APP_VERSION_TWEAK + 0;
#endif
    return v;
}

QString formatVersion(const FileVersion &version, bool full)
{
    if (!version.valid)
        return QString();
    if (full)
        return QString::asprintf("%d.%d.%d.%d", version.major, version.minor, version.release,
                                 version.build);
    return QString::asprintf("%d.%d", version.major, version.minor);
}
