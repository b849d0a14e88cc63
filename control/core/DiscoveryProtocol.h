#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// One entry of the instrument table: one discovered instrument.
struct InstrumentEntry
{
    uint8_t Kind = 0;
    uint8_t DHCP = 0;
    std::array<uint8_t, 2> EchoedId{};
    std::array<uint8_t, 10> Reserved{};
    std::array<uint8_t, 6> MAC{};
    std::array<uint8_t, 4> IP{};
    std::array<uint8_t, 4> SubnetMask{};
    std::array<uint8_t, 4> Gateway{};
    QByteArray Heading;
    QByteArray Detail;
    QByteArray Name;
    QByteArray Spare1;
    QByteArray Spare2;
    uint16_t SerialNumber = 0;
    uint8_t Byte35 = 0;
    uint8_t Byte36 = 0;
    uint8_t State = 0;
    QByteArray UserName; // at most 16 characters
    QByteArray Password; // at most 16 characters
    QByteArray AddressText;
    int32_t TelnetPort = 0;
    // Index of the network interface the reply came in on (0 when unknown). Configuration
    // requests for this instrument leave by the same interface.
    int InterfaceIndex = 0;
};

namespace Discovery {

constexpr quint16 Port = 3040;
constexpr uint8_t ReplyType = 0x01;
constexpr uint8_t AckType = 0x31;
constexpr int TextStart = 45;
constexpr int NameMax = 32;
constexpr int LoginMax = 16;

// The 4-byte query: 0x00, 0x01, id high, id low.
QByteArray BuildQuery(quint16 searchId);

// Exactly four upper-case hexadecimal digits, leading zeros kept.
QString FormatSearchId(quint16 searchId);

// The echoed id of a discovery reply as four digits; empty when the datagram is too short.
QString EchoedSearchId(const QByteArray &datagram);

enum class DecodeResult { Ok, NotAReply, Truncated };

// Fills entry from a discovery reply. Never reads past the datagram; a datagram that ends
// before the last field (or whose first two texts are not ended inside it) is Truncated and
// entry must not be used.
DecodeResult DecodeReply(const QByteArray &datagram, InstrumentEntry &entry);

// The reverse of DecodeReply, for simulated instruments and tests.
QByteArray EncodeReply(const InstrumentEntry &entry);

QString DottedQuad(const std::array<uint8_t, 4> &bytes);
QString MacText(const std::array<uint8_t, 6> &bytes);

// "00:0A:1B:FF:03:9C" and "192.168.0.17" back to bytes; false when malformed.
bool ParseMac(const QString &text, std::array<uint8_t, 6> &mac);
bool ParseQuad(const QString &text, std::array<uint8_t, 4> &quad);

// Cuts a login name or password to the 16 characters an entry keeps.
QByteArray CutLogin(const QByteArray &text);

} // namespace Discovery
