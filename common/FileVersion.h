#pragma once

#include <QString>

// The executable's own version, major.minor.release.build, compiled in from the build.
struct TFileVersion
{
    bool Valid = false;
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

TFileVersion AppFileVersion();

// "%d.%d.%d.%d" when full, "%d.%d" otherwise; empty when the build carries no version.
QString FormatVersion(const TFileVersion &version, bool full);
