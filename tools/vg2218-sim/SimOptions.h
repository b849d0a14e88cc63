#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Steps a fault can be ordered at: enter, leave, stat, ver, arm1, arm2, ..., erase, prg, and
// line1, line2, ... for the firmware lines in the order they arrive.
// Kinds: silent (no answer), notok ("Not OK"), nak (a non-OK text), bare (a bare line end),
// trailing (bytes after the line end, then a line end later), split (one byte per write),
// lfcr (LF CR as line end), close (the line closes), badlen and badsum (status record only).
struct SimOptions
{
    std::string ArmCode = VG2218_ARM_CODE;
    std::string Version = "VG2218 Bootloader 1.5";
    uint8_t BootMajor = 1, BootMinor = 5;
    uint8_t RunMajor = 2, RunMinor = 3, RunMarker = 0;
    uint8_t Mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x0A};
    uint16_t Crc[4] = {0x1234, 0x00AB, 0xBEEF, 0x0F0F}; // at offsets 14, 16, 18, 20
    std::vector<uint8_t> StatusRaw; // sent as is when given
    std::map<std::string, std::string> Faults;
    bool SplitAll = false;
    bool Pace = false;
    std::string LogPath;
    std::string ImagePath;

    std::vector<uint8_t> StatusRecord(const std::string &fault) const;
};

// Exits with a usage text on a bad argument.
SimOptions ParseOptions(int argc, char **argv);
