#pragma once

#include "FileVersion.h"

#include <QString>

// The version the loader shows and compares with the update server. The version is compiled
// into the executable, so only the program's own file has one; any other file reads as "no
// version": all four numbers 0.
FileVersion fileVersion(const QString &fileName);

// Each "%d" of the format, in order, takes the next of major, minor, release and build; empty
// when the file has no version. The format is never handed to printf, so a stray "%s" stays as
// it is.
QString formatFileVersion(const QString &fileName, const QString &format);
QString formatVersionParts(const FileVersion &version, const QString &format);
