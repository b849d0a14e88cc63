/*
 * Gives version numbers only for the running program's own file, and formats them by a pattern in
 * which each "%d" takes the next part.
 */
#include "ProgramVersion.h"

#include <QCoreApplication>
#include <QFileInfo>

TFileVersion GetFileVersion(const QString &FileName)
{
    const QString self = QCoreApplication::applicationFilePath();
    // A missing file has an empty canonical path and so never matches; the result is then the
    // default, empty version.
    if (self.isEmpty()
        || QFileInfo(FileName).canonicalFilePath() != QFileInfo(self).canonicalFilePath())
        return {};
    return AppFileVersion();
}

QString FormatVersionParts(const TFileVersion &version, const QString &Format)
{
    const int parts[] = {version.Major, version.Minor, version.Release, version.Build};
    QString out;
    int next = 0;
    for (int i = 0; i < Format.size(); ++i) {
        if (Format.at(i) == QLatin1Char('%') && i + 1 < Format.size()
            && Format.at(i + 1) == QLatin1Char('d') && next < 4) {
            out += QString::number(parts[next++]);
            ++i;
        } else {
            out += Format.at(i);
        }
    }
    return out;
}

QString FormatFileVersion(const QString &FileName, const QString &Format)
{
    const TFileVersion version = GetFileVersion(FileName);
    return version.Valid ? FormatVersionParts(version, Format) : QString();
}
