#pragma once

#include <QString>

// The executable's own version, major.minor.release.build, compiled in from the build.
struct FileVersion
{
    bool valid = false;
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};

FileVersion appFileVersion();

// "%d.%d.%d.%d" when full, "%d.%d" otherwise; empty when the build carries no version.
QString formatVersion(const FileVersion &version, bool full);
