/*
 * Builds a sparse byte image from Intel HEX record lines and writes it out as hex runs.
 * applyRecord checks a record, then stores its data bytes at the current base plus the record
 * offset in an address-ordered map. Address records move that base, and the end record sets a
 * flag. writeTo walks the map in address order, so contiguous bytes share a line.
 */
#include "HexImage.h"

#include <cstdio>
#include <vector>

namespace {

int nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool decode(const std::string &line, std::vector<uint8_t> &out)
{
    // Eleven characters is the colon plus five bytes, the smallest record, and the digits after
    // the colon must pair up into whole bytes.
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0)
        return false;
    for (size_t i = 1; i < line.size(); i += 2) {
        const int hi = nibble(line[i]), lo = nibble(line[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    uint8_t sum = 0;
    for (uint8_t b : out)
        sum = static_cast<uint8_t>(sum + b);
    // The bytes, checksum included, must sum to zero modulo 256, and there must be the count plus
    // five of them: ":00000001FF" gives 00 00 00 01 FF, which sums to 0x100, with 5 bytes for
    // count 0.
    return sum == 0 && out.size() == static_cast<size_t>(out[0]) + 5;
}

} // namespace

bool HexImage::applyRecord(const std::string &line)
{
    std::vector<uint8_t> rec;
    if (!decode(line, rec))
        return false;
    const uint8_t count = rec[0];
    const uint32_t offset = static_cast<uint32_t>(rec[1] << 8 | rec[2]);
    const uint8_t type = rec[3];
    const uint8_t *data = rec.data() + 4;
    switch (type) {
    case 0x00:
        for (uint8_t i = 0; i < count; ++i)
            m_bytes[m_base + offset + i] = data[i];
        return true;
    case 0x01:
        m_endSeen = true;
        return count == 0;
    case 0x02:
        // A segment base is the value times 16, so 0x1000 gives 0x10000, while type 04 below
        // shifts by 16, so 0x0001 gives 0x10000.
        m_base = static_cast<uint32_t>(data[0] << 8 | data[1]) << 4;
        return count == 2;
    case 0x04:
        m_base = static_cast<uint32_t>(data[0] << 8 | data[1]) << 16;
        return count == 2;
    case 0x03:
    case 0x05:
        return count == 4;
    }
    return false;
}

bool HexImage::writeTo(const std::string &path) const
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    bool first = true;
    uint32_t next = 0;
    for (const auto &[address, value] : m_bytes) {
        // A new line starts at the first byte and wherever an address does not follow the previous
        // one: bytes at 0x10, 0x11 and 0x20 give "00000010 AABB" and "00000020 CC".
        if (first || address != next)
            std::fprintf(f, "%s%08X ", first ? "" : "\n", address);
        std::fprintf(f, "%02X", value);
        next = address + 1;
        first = false;
    }
    if (!first)
        std::fputc('\n', f);
    return std::fclose(f) == 0;
}
