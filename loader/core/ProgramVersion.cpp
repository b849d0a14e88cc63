/*
 * Gives the compiled-in version only for the program's own executable, and writes the four numbers
 * into a format with "%d" places.
 */
#include "ProgramVersion.h"

#include <QCoreApplication>
#include <QFileInfo>

FileVersion fileVersion(const QString &fileName)
{
    const QString self = QCoreApplication::applicationFilePath();
    // Canonical paths resolve links, so a link to the executable also counts. A missing file has
    // an empty canonical path and never matches.
    if (self.isEmpty()
        || QFileInfo(fileName).canonicalFilePath() != QFileInfo(self).canonicalFilePath())
        return {};
    return appFileVersion();
}

QString formatVersionParts(const FileVersion &version, const QString &format)
{
    const int parts[] = {version.major, version.minor, version.release, version.build};
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) == QLatin1Char('%') && i + 1 < format.size()
            && format.at(i + 1) == QLatin1Char('d') && next < 4) {
            out += QString::number(parts[next++]);
            ++i;
        } else {
            out += format.at(i);
        }
    }
    return out;
}

QString formatFileVersion(const QString &fileName, const QString &format)
{
    const FileVersion version = fileVersion(fileName);
    return version.valid ? formatVersionParts(version, format) : QString();
}
