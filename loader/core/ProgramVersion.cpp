#include "ProgramVersion.h"

#include <QCoreApplication>
#include <QFileInfo>

FileVersion GetFileVersion(const QString &FileName)
{
    const QString self = QCoreApplication::applicationFilePath();
    if (self.isEmpty()
        || QFileInfo(FileName).canonicalFilePath() != QFileInfo(self).canonicalFilePath())
        return {};
    return appFileVersion();
}

QString FormatVersionParts(const FileVersion &version, const QString &Format)
{
    const int parts[] = {version.major, version.minor, version.release, version.build};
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
    const FileVersion version = GetFileVersion(FileName);
    return version.valid ? FormatVersionParts(version, Format) : QString();
}
