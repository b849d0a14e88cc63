#pragma once

#include <QByteArrayList>
#include <QString>

// A firmware file is sent as it is, line by line; nothing here parses the records.

// Splits at CR LF, lone CR and lone LF. A final line end adds no empty line; empty lines in
// between are kept; a NUL byte ends the text.
QByteArrayList splitFirmwareLines(const QByteArray &content);

// False when the file cannot be read or holds no line.
bool readFirmwareLines(const QString &fileName, QByteArrayList &lines);
