/*
 * Turns the simulator's command line into a SimOptions value and builds the status record the
 * module answers with. Every parser that meets bad input calls usage, which prints the reason and
 * the usage text and exits with code 2, so parseOptions only ever returns valid values.
 */
#include "SimOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr,
                 "vg2218-sim: %s\n"
                 "usage: vg2218-sim [--arm-code DIGITS] [--version TEXT] [--boot-version M.m]\n"
                 "  [--run-version M.m|none] [--mac HH-HH-HH-HH-HH-HH] [--crc A,B,C,D]\n"
                 "  [--status-raw HEX] [--fault STEP=KIND]... [--split] [--pace]\n"
                 "  [--log FILE] [--image FILE]\n",
                 why);
    std::exit(2);
}

void parseVersion(const char *text, uint8_t &major, uint8_t &minor)
{
    unsigned a = 0, b = 0;
    // Each part is stored in one byte, so values above 255 are refused; "1.5" gives major 1, minor
    // 5.
    if (std::sscanf(text, "%u.%u", &a, &b) != 2 || a > 255 || b > 255)
        usage("bad version");
    major = static_cast<uint8_t>(a);
    minor = static_cast<uint8_t>(b);
}

std::vector<uint8_t> parseHex(const char *text)
{
    std::vector<uint8_t> out;
    const size_t n = std::strlen(text);
    // Each byte needs two digits, so an odd length is refused before any pair is read.
    if (n % 2 != 0)
        usage("bad hex bytes");
    for (size_t i = 0; i < n; i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char *end = nullptr;
        out.push_back(static_cast<uint8_t>(std::strtoul(pair, &end, 16)));
        // strtoul stops at the first character that is not a hex digit, so a non-empty rest means
        // the pair was not two hex digits.
        if (*end)
            usage("bad hex bytes");
    }
    return out;
}

void parseFault(const char *text, SimOptions &o)
{
    const char *eq = std::strchr(text, '=');
    if (!eq)
        usage("a fault is STEP=KIND");
    // The step is the text before the first '=', and a later --fault for the same step replaces
    // the earlier kind.
    o.faults[std::string(text, eq)] = eq + 1;
}

void put16(std::vector<uint8_t> &r, size_t at, uint16_t v)
{
    r[at] = static_cast<uint8_t>(v >> 8);
    r[at + 1] = static_cast<uint8_t>(v);
}

} // namespace

std::vector<uint8_t> SimOptions::statusRecord(const std::string &fault) const
{
    // A raw record is used as given, but the badlen and badsum faults below still alter its first
    // and last byte.
    std::vector<uint8_t> r = statusRaw;
    if (r.empty()) {
        r.assign(24, 0); // the fields, one reserved byte, the checksum
        // The first byte holds the record length, 24, and bytes 1, 4 and 22 stay zero.
        r[0] = static_cast<uint8_t>(r.size());
        r[2] = bootMajor, r[3] = bootMinor;
        r[5] = runMajor, r[6] = runMinor, r[7] = runMarker;
        for (int i = 0; i < 6; ++i)
            r[8 + i] = mac[i];
        for (int i = 0; i < 4; ++i)
            put16(r, 14 + 2 * i, crc[i]);
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < r.size(); ++i)
            sum += r[i];
        // The checksum is the low byte of the sum of every byte before it, XORed with 0x55.
        r.back() = static_cast<uint8_t>((sum & 0xFF) ^ 0x55);
    }
    if (fault == "badlen")
        r[0] = static_cast<uint8_t>(r[0] + 1);
    if (fault == "badsum")
        r.back() ^= 0xFF;
    return r;
}

SimOptions parseOptions(int argc, char **argv)
{
    SimOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // hasValue is fixed before value() moves i past the argument, so each option consumes at
        // most one following word.
        const bool hasValue = i + 1 < argc;
        auto value = [&]() -> const char * {
            if (!hasValue)
                usage("missing value");
            return argv[++i];
        };
        if (a == "--arm-code")
            o.armCode = value();
        else if (a == "--version")
            o.version = value();
        else if (a == "--boot-version")
            parseVersion(value(), o.bootMajor, o.bootMinor);
        else if (a == "--run-version") {
            const char *v = value();
            // "none" sets only the marker byte to 0xFF, and the major and minor keep their
            // defaults.
            if (std::strcmp(v, "none") == 0)
                o.runMarker = 0xFF;
            else
                parseVersion(v, o.runMajor, o.runMinor);
        } else if (a == "--mac") {
            unsigned m[6];
            if (std::sscanf(value(), "%x-%x-%x-%x-%x-%x", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5])
                != 6)
                usage("bad MAC address");
            for (int k = 0; k < 6; ++k)
                o.mac[k] = static_cast<uint8_t>(m[k]);
        } else if (a == "--crc") {
            unsigned c[4];
            if (std::sscanf(value(), "%x,%x,%x,%x", &c[0], &c[1], &c[2], &c[3]) != 4)
                usage("bad CRC values");
            for (int k = 0; k < 4; ++k)
                o.crc[k] = static_cast<uint16_t>(c[k]);
        } else if (a == "--status-raw")
            o.statusRaw = parseHex(value());
        else if (a == "--fault")
            parseFault(value(), o);
        else if (a == "--split")
            o.splitAll = true;
        else if (a == "--pace")
            o.pace = true;
        else if (a == "--log")
            o.logPath = value();
        else if (a == "--image")
            o.imagePath = value();
        else
            usage(("unknown argument " + a).c_str());
    }
    return o;
}
