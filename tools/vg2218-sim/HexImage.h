#pragma once

#include <cstdint>
#include <map>
#include <string>

// The flash image as the module builds it from Intel HEX records.
class HexImage
{
public:
    // Checks one record (without its line end) and applies it. False for anything that is not
    // a well-formed record with a matching checksum.
    bool applyRecord(const std::string &line);
    void erase() { m_bytes.clear(); }
    bool endRecordSeen() const { return m_endSeen; }
    // One line per contiguous run: eight hex digits of address, a space, the bytes in hex.
    bool writeTo(const std::string &path) const;

private:
    std::map<uint32_t, uint8_t> m_bytes;
    uint32_t m_base = 0;
    bool m_endSeen = false;
};
