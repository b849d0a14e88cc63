/*
 * Turns the module's binary status record into fields, and the fields into the text of the
 * information window. decodeStatusRecord checks the length byte and the minimum size before it
 * writes anything, then copies each byte or big-endian word from its fixed offset. moduleInfoText
 * formats those fields together with the bootloader text and separates the lines with CR.
 */
#include "ModuleStatus.h"

#include <QStringList>

namespace {

uint8_t byteAt(const QByteArray &record, int offset)
{
    return static_cast<uint8_t>(record.at(offset));
}

uint16_t wordAt(const QByteArray &record, int offset)
{
    // High byte first: the bytes 0x12 then 0x34 give 0x1234.
    return static_cast<uint16_t>(byteAt(record, offset) << 8 | byteAt(record, offset + 1));
}

QString hex(unsigned value, int digits)
{
    // Zero-padded, upper-case hexadecimal: hex(0xAB, 4) gives "00AB".
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString version(uint8_t major, uint8_t minor)
{
    return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

QString crcPair(uint16_t first, uint16_t second)
{
    // The first word is printed first, although the record holds the second one at the lower
    // offset.
    return QStringLiteral("0x") + hex(first, 4) + QStringLiteral(" - 0x") + hex(second, 4);
}

QString macText(const std::array<uint8_t, 6> &mac)
{
    QStringList parts;
    for (uint8_t b : mac)
        parts.append(hex(b, 2));
    return parts.join(QLatin1Char('-'));
}

} // namespace

uint8_t statusChecksum(const QByteArray &record)
{
    unsigned sum = 0;
    // Stops before the last byte, which is the checksum itself. For the bytes 03 10 xx the sum is
    // 0x13 and the result is 0x13 ^ 0x55 = 0x46. An empty record gives 0x55.
    for (qsizetype i = 0; i + 1 < record.size(); ++i)
        sum += static_cast<uint8_t>(record.at(i));
    return static_cast<uint8_t>((sum & 0xFF) ^ 0x55);
}

StatusDecode decodeStatusRecord(const QByteArray &record, ModuleStatusRecord &status)
{
    if (record.isEmpty())
        return StatusDecode::Empty;
    // Emptiness is tested first because byteAt(0) needs a byte to read. The first byte must equal
    // the whole size, so a record longer than 255 bytes never passes.
    if (byteAt(record, 0) != record.size())
        return StatusDecode::LengthMismatch;
    // Offsets up to 21 are read below, and 22 bytes guarantee that they exist.
    if (record.size() < MinStatusRecordLength)
        return StatusDecode::TooShort;
    status.length = byteAt(record, 0);
    status.reserved1 = byteAt(record, 1);
    status.bootMajor = byteAt(record, 2);
    status.bootMinor = byteAt(record, 3);
    status.reserved4 = byteAt(record, 4);
    status.runMajor = byteAt(record, 5);
    status.runMinor = byteAt(record, 6);
    status.runMarker = byteAt(record, 7);
    for (int i = 0; i < 6; ++i)
        status.mac[i] = byteAt(record, 8 + i);
    status.bootCrcSecond = wordAt(record, 14);
    status.bootCrcFirst = wordAt(record, 16);
    status.runCrcSecond = wordAt(record, 18);
    status.runCrcFirst = wordAt(record, 20);
    status.checksum = byteAt(record, record.size() - 1);
    return StatusDecode::Ok;
}

QString moduleInfoText(const ModuleInfo &info)
{
    const ModuleStatusRecord &s = info.statusRecord;
    const QString runVersion
        = s.runMarker == 0xFF ? QStringLiteral("Not installed.") : version(s.runMajor, s.runMinor);
    return QStringLiteral("VG2218 Information.\r\rBootloader String.: ")
        + QString::fromLatin1(info.bootloaderString) + QStringLiteral("\r")
        + QStringLiteral("MAC Address.: ") + macText(s.mac)
        + QStringLiteral("\r\rBootloader Version.: ") + version(s.bootMajor, s.bootMinor)
        + QStringLiteral("\rBootloader CRC.: ") + crcPair(s.bootCrcFirst, s.bootCrcSecond)
        + QStringLiteral("\r\rRUN Code Version.: ") + runVersion
        + QStringLiteral("\rRUN Code CRC.: ") + crcPair(s.runCrcFirst, s.runCrcSecond);
}
