#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// One entry of the instrument table: one discovered instrument.
struct InstrumentEntry
{
    uint8_t kind = 0;
    uint8_t dhcp = 0;
    std::array<uint8_t, 2> echoedId {};
    std::array<uint8_t, 10> reserved {};
    std::array<uint8_t, 6> mac {};
    std::array<uint8_t, 4> ip {};
    std::array<uint8_t, 4> subnetMask {};
    std::array<uint8_t, 4> gateway {};
    QByteArray heading;
    QByteArray detail;
    QByteArray name;
    QByteArray spare1;
    QByteArray spare2;
    uint16_t serialNumber = 0;
    uint8_t byte35 = 0;
    uint8_t byte36 = 0;
    uint8_t state = 0;
    QByteArray userName; // at most 16 characters
    QByteArray password; // at most 16 characters
    QByteArray addressText;
    int32_t telnetPort = 0;
    // Index of the network interface the reply came in on (0 when unknown). Configuration
    // requests for this instrument leave by the same interface.
    int interfaceIndex = 0;
};

namespace Discovery {

constexpr quint16 Port = 3040;
constexpr uint8_t ReplyType = 0x01;
constexpr uint8_t AckType = 0x31;
constexpr int TextStart = 45;
constexpr int NameMax = 32;
constexpr int LoginMax = 16;

// The 4-byte query: 0x00, 0x01, id high, id low.
QByteArray buildQuery(quint16 searchId);

// Exactly four upper-case hexadecimal digits, leading zeros kept.
QString formatSearchId(quint16 searchId);

// The echoed id of a discovery reply as four digits; empty when the datagram is too short.
QString echoedSearchId(const QByteArray &datagram);

enum class DecodeResult { Ok, NotAReply, Truncated };

// Fills entry from a discovery reply. Never reads past the datagram; a datagram that ends
// before the last field (or whose first two texts are not ended inside it) is Truncated and
// entry must not be used.
DecodeResult decodeReply(const QByteArray &datagram, InstrumentEntry &entry);

// The reverse of DecodeReply, for simulated instruments and tests.
QByteArray encodeReply(const InstrumentEntry &entry);

QString dottedQuad(const std::array<uint8_t, 4> &bytes);
QString macText(const std::array<uint8_t, 6> &bytes);

// "00:0A:1B:FF:03:9C" and "192.168.0.17" back to bytes; false when malformed.
bool parseMac(const QString &text, std::array<uint8_t, 6> &mac);
bool parseQuad(const QString &text, std::array<uint8_t, 4> &quad);

// Cuts a login name or password to the 16 characters an entry keeps.
QByteArray cutLogin(const QByteArray &text);

} // namespace Discovery
