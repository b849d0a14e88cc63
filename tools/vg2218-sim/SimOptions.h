#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Steps a fault can be ordered at: enter, leave, stat, ver, arm1, arm2, ..., erase, prg, and
// line1, line2, ... for the firmware lines in the order they arrive.
// Kinds: silent (no answer), notok ("Not OK"), nak (a non-OK text), bare (a bare line end),
// trailing (bytes after the line end, then a line end later), split (one byte per write),
// lfcr (LF CR as line end), close (the line closes instead of an answer), thenclose (the answer
// goes out, and 50 ms after the loader has read it the line closes), badlen and badsum (status
// record only).
struct SimOptions
{
    std::string armCode = VG2218_ARM_CODE;
    std::string version = "VG2218 Bootloader 1.5";
    uint8_t bootMajor = 1, bootMinor = 5;
    uint8_t runMajor = 2, runMinor = 3, runMarker = 0;
    uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x0A};
    uint16_t crc[4] = {0x1234, 0x00AB, 0xBEEF, 0x0F0F}; // at offsets 14, 16, 18, 20
    std::vector<uint8_t> statusRaw; // sent as is when given
    std::map<std::string, std::string> faults;
    bool splitAll = false;
    bool pace = false;
    std::string logPath;
    std::string imagePath;

    std::vector<uint8_t> statusRecord(const std::string &fault) const;
};

// Exits with a usage text on a bad argument.
SimOptions parseOptions(int argc, char **argv);
