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
    uint8_t length = 0;
    uint8_t reserved1 = 0;
    uint8_t bootMajor = 0;
    uint8_t bootMinor = 0;
    uint8_t reserved4 = 0;
    uint8_t runMajor = 0;
    uint8_t runMinor = 0;
    uint8_t runMarker = 0; // 0xFF: no run code installed
    std::array<uint8_t, 6> mac {};
    uint16_t bootCrcSecond = 0; // offset 14
    uint16_t bootCrcFirst = 0; // offset 16
    uint16_t runCrcSecond = 0; // offset 18
    uint16_t runCrcFirst = 0; // offset 20
    uint8_t checksum = 0;
};

enum class StatusDecode { Ok, Empty, LengthMismatch, TooShort };

constexpr int MinStatusRecordLength = 22;
constexpr int BootloaderStringMax = 50;

// Sum of every byte but the last, modulo 256, XOR 0x55.
uint8_t statusChecksum(const QByteArray &record);

// Stores the record's fields into status only when the record passes the length checks. The
// checksum is not one of those checks: the module's record is shown whatever it says.
StatusDecode decodeStatusRecord(const QByteArray &record, ModuleStatusRecord &status);

// What the information button shows.
struct ModuleInfo
{
    ModuleStatusRecord statusRecord;
    QByteArray bootloaderString;
};

QString moduleInfoText(const ModuleInfo &info);
