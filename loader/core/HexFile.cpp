/*
 * Cuts a firmware file's bytes into the lines that are sent one by one, without reading the
 * records in them.
 */
#include "HexFile.h"

#include <QFile>

QByteArrayList splitFirmwareLines(const QByteArray &content)
{
    const qsizetype nul = content.indexOf('\0');
    const QByteArray text = nul < 0 ? content : content.left(nul);
    QByteArrayList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one line end, so "A\r\nB\n\nC" gives A, B, an empty line and C.
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

bool readFirmwareLines(const QString &fileName, QByteArrayList &lines)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    lines = splitFirmwareLines(content);
    // lines is already replaced when this returns false for a file with no line.
    return !lines.isEmpty();
}
