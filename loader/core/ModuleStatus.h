#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The loader's copy of the module's binary status record ("@ATSTAT"). 16-bit values arrive
// high byte first. Fields are only ever overwritten, so a later query that stops early keeps
// what an earlier one found.
struct ModuleStatusRecord
{
    uint8_t Length = 0;
    uint8_t Reserved1 = 0;
    uint8_t BootMajor = 0;
    uint8_t BootMinor = 0;
    uint8_t Reserved4 = 0;
    uint8_t RunMajor = 0;
    uint8_t RunMinor = 0;
    uint8_t RunMarker = 0; // 0xFF: no run code installed
    std::array<uint8_t, 6> Mac {};
    uint16_t BootCrcSecond = 0; // offset 14
    uint16_t BootCrcFirst = 0; // offset 16
    uint16_t RunCrcSecond = 0; // offset 18
    uint16_t RunCrcFirst = 0; // offset 20
    uint8_t Checksum = 0;
};

enum class StatusDecode { Ok, Empty, LengthMismatch, TooShort };

constexpr int MinStatusRecordLength = 22;
constexpr int BootloaderStringMax = 50;

// Sum of every byte but the last, modulo 256, XOR 0x55.
uint8_t StatusChecksum(const QByteArray &record);

// Stores the record's fields into status only when the record passes the length checks. The
// checksum is not one of those checks: the module's record is shown whatever it says.
StatusDecode DecodeStatusRecord(const QByteArray &record, ModuleStatusRecord &status);

// What the information button shows.
struct ModuleInfo
{
    ModuleStatusRecord statusRecord;
    QByteArray BootloaderString;
};

QString ModuleInfoText(const ModuleInfo &info);
