/*
 * Unit-tests the status helpers without a serial line: the checksum, the record decoder and the
 * information text. record() builds well-formed records of any length, so each decode case changes
 * one thing at a time (length byte, size or checksum byte). Each case checks both the returned
 * StatusDecode and that a refused record leaves the output struct untouched. The text tests fill a
 * ModuleInfo directly and pin the exact layout and number formats of the message.
 */
#include "ModuleStatus.h"

#include <gtest/gtest.h>

namespace {

// A record of the given length with a valid checksum, fields counting up from 0x10.
QByteArray record(int length)
{
    QByteArray r(length, '\0');
    r[0] = static_cast<char>(length);
    for (int i = 1; i < length - 1; ++i)
        r[i] = static_cast<char>(0x10 + i);
    // The last byte is still zero here, but statusChecksum skips it anyway. For record(3) the
    // bytes are 03, 11 and then 0x14 xor 0x55.
    r[length - 1] = static_cast<char>(statusChecksum(r));
    return r;
}

TEST(StatusChecksum, SumOfAllButTheLastByteXor55)
{
    EXPECT_EQ(statusChecksum(QByteArray("\x03\x01\x00", 3)), 0x04 ^ 0x55);
    // 0xFF plus 0x02 is 0x101, and only the low byte 0x01 is kept before the xor.
    EXPECT_EQ(statusChecksum(QByteArray("\xFF\x02\x00", 3)), 0x01 ^ 0x55) << "modulo 256";
}

struct DecodeCase
{
    const char *name;
    QByteArray record;
    StatusDecode result;
};

class StatusDecoding : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(StatusDecoding, ChecksLengthByteAndMinimumLength)
{
    ModuleStatusRecord status;
    // 99 is a marker: any result other than Ok must leave it there.
    status.bootMajor = 99;
    EXPECT_EQ(decodeStatusRecord(GetParam().record, status), GetParam().result);
    if (GetParam().result != StatusDecode::Ok) {
        EXPECT_EQ(status.bootMajor, 99) << "a refused record must not touch the stored values";
    }
}

QByteArray withLength(QByteArray r, int lengthByte)
{
    r[0] = static_cast<char>(lengthByte);
    return r;
}

QByteArray withBadChecksum(QByteArray r)
{
    r[r.size() - 1] = static_cast<char>(r.at(r.size() - 1) ^ 0x01);
    return r;
}

// 22 bytes is the shortest record accepted and 21 gives TooShort. A length byte one above or one
// below the real size gives LengthMismatch. A flipped checksum byte still decodes Ok, so decoding
// does not reject on the checksum.
INSTANTIATE_TEST_SUITE_P(
    Records, StatusDecoding,
    ::testing::Values(
        DecodeCase {"Empty", {}, StatusDecode::Empty},
        DecodeCase {"Normal", record(24), StatusDecode::Ok},
        DecodeCase {"ExactlyTwentyTwo", record(22), StatusDecode::Ok},
        DecodeCase {"TwentyOneIsTooShort", record(21), StatusDecode::TooShort},
        DecodeCase {"LengthByteTooBig", withLength(record(24), 25), StatusDecode::LengthMismatch},
        DecodeCase {"LengthByteTooSmall", withLength(record(24), 23), StatusDecode::LengthMismatch},
        DecodeCase {"BadChecksumStillDecodes", withBadChecksum(record(24)), StatusDecode::Ok}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StatusDecoding, FieldsAtTheirOffsetsHighByteFirst)
{
    // Each field holds a distinct value so that a wrong offset shows up; the 16-bit fields are
    // read high byte first.
    const QByteArray r = QByteArray::fromHex("18AA0105BB0203FF000A1B2C3D4E"
                                             "1122" // boot CRC second
                                             "3344" // boot CRC first
                                             "5566" // run CRC second
                                             "7788" // run CRC first
                                             "00C3");
    ModuleStatusRecord s;
    ASSERT_EQ(decodeStatusRecord(r, s), StatusDecode::Ok);
    EXPECT_EQ(s.length, 0x18);
    EXPECT_EQ(s.reserved1, 0xAA);
    EXPECT_EQ(s.bootMajor, 1);
    EXPECT_EQ(s.bootMinor, 5);
    EXPECT_EQ(s.reserved4, 0xBB);
    EXPECT_EQ(s.runMajor, 2);
    EXPECT_EQ(s.runMinor, 3);
    EXPECT_EQ(s.runMarker, 0xFF);
    EXPECT_EQ(s.mac, (std::array<uint8_t, 6> {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}));
    EXPECT_EQ(s.bootCrcSecond, 0x1122);
    EXPECT_EQ(s.bootCrcFirst, 0x3344);
    EXPECT_EQ(s.runCrcSecond, 0x5566);
    EXPECT_EQ(s.runCrcFirst, 0x7788);
    EXPECT_EQ(s.checksum, 0xC3);
}

TEST(StatusDecoding, TwentyTwoByteRecordSharesItsLastByte)
{
    QByteArray r = record(22);
    ModuleStatusRecord s;
    ASSERT_EQ(decodeStatusRecord(r, s), StatusDecode::Ok);
    // In a 22-byte record the checksum is read from the last byte, index 21. That byte is also the
    // low byte of runCrcFirst at indexes 20 and 21, so the two values must agree.
    EXPECT_EQ(s.runCrcFirst & 0xFF, s.checksum);
}

ModuleInfo sampleInfo()
{
    ModuleInfo info;
    info.bootloaderString = "BL 1.5";
    ModuleStatusRecord &s = info.statusRecord;
    s.bootMajor = 1;
    s.bootMinor = 5;
    s.runMajor = 10;
    s.runMinor = 0;
    s.mac = {0x00, 0x0A, 0xFF, 0x10, 0xab, 0x01};
    s.bootCrcFirst = 0x00AB;
    s.bootCrcSecond = 0xBEEF;
    s.runCrcFirst = 0x1;
    s.runCrcSecond = 0xF00D;
    return info;
}

TEST(InformationText, ListsTheValuesInTheirFormats)
{
    // Versions print as decimal major.minor, the MAC as upper-case hex pairs joined by dashes, and
    // each CRC as 0x with four upper-case hex digits, first value then second.
    EXPECT_EQ(moduleInfoText(sampleInfo()),
              "VG2218 Information.\r\rBootloader String.: BL 1.5\r"
              "MAC Address.: 00-0A-FF-10-AB-01\r\r"
              "Bootloader Version.: 1.5\r"
              "Bootloader CRC.: 0x00AB - 0xBEEF\r\r"
              "RUN Code Version.: 10.0\r"
              "RUN Code CRC.: 0x0001 - 0xF00D");
}

TEST(InformationText, NoRunCodeShowsNotInstalledButKeepsItsCrc)
{
    ModuleInfo info = sampleInfo();
    // Only the version line changes; the CRC pair is still printed from the record.
    info.statusRecord.runMarker = 0xFF;
    const QString text = moduleInfoText(info);
    EXPECT_TRUE(text.contains("RUN Code Version.: Not installed.\rRUN Code CRC.: 0x0001 - 0xF00D"))
        << text.toStdString();
}

TEST(InformationText, BootloaderStringIsEightBitText)
{
    ModuleInfo info = sampleInfo();
    // The byte 0xE4 must come out as U+00E4, so the string is read as Latin-1 rather than UTF-8.
    info.bootloaderString = "Ger\xE4t";
    EXPECT_TRUE(moduleInfoText(info).contains(QStringLiteral("Ger\u00E4t")));
}

} // namespace
