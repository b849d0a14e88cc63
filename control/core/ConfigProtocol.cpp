/*
 * Builds and reads the two datagrams of the configuration exchange. buildRequest lays a
 * ConfigRequest into a zero-filled 121-byte buffer at the header's fixed offsets, and parseRequest
 * reads the same offsets back; buildAck and matchAck do the same for the 11-byte acknowledgement.
 * A caller draws an id with drawId, sends the request, and accepts only an acknowledgement whose
 * id and MAC both equal the request's. reportFor then turns the result code into the message the
 * user sees. Multi-byte numbers go high byte first, and parseOctet and parsePort check the
 * dialog's text before it goes into a request.
 */
#include "ConfigProtocol.h"

#include <QRandomGenerator>
#include <algorithm>

namespace Config {

namespace {

void put(QByteArray &d, int at, const QByteArray &bytes)
{
    // Each call in buildRequest passes a field from textField whose width equals its slot, so the
    // copy ends exactly where the next field starts.
    std::copy(bytes.cbegin(), bytes.cend(), d.begin() + at);
}

template<size_t N> void putBytes(QByteArray &d, int at, const std::array<uint8_t, N> &bytes)
{
    for (size_t i = 0; i < N; ++i)
        d[at + static_cast<int>(i)] = static_cast<char>(bytes[i]);
}

template<size_t N> void getBytes(const QByteArray &d, int at, std::array<uint8_t, N> &bytes)
{
    for (size_t i = 0; i < N; ++i)
        bytes[i] = static_cast<uint8_t>(d[at + static_cast<int>(i)]);
}

uint8_t byteAt(const QByteArray &d, int i)
{
    return static_cast<uint8_t>(d[i]);
}

// A padded text field back to its text: everything before the first zero.
QByteArray textAt(const QByteArray &d, int at, int size)
{
    const QByteArray field = d.mid(at, size);
    // mid clips at the datagram's end. A field with no zero (a text of exactly size bytes) comes
    // back whole, and "admin" followed by eleven zeros gives "admin".
    const int nul = field.indexOf('\0');
    return nul < 0 ? field : field.left(nul);
}

} // namespace

quint16 drawId()
{
    return static_cast<quint16>(QRandomGenerator::global()->bounded(0xFFFF));
}

QByteArray textField(const QByteArray &text, int size)
{
    // Longer text is cut and shorter text is padded: "admin" at size 16 gives five bytes and
    // eleven zeros.
    QByteArray field = text.left(size);
    field.append(size - field.size(), '\0');
    return field;
}

QByteArray passwordField(const QByteArray &password, bool disable)
{
    if (!disable)
        return textField(password, LoginSize);
    // The marker takes the first byte, so textField's cut leaves room for only 15 bytes of
    // password.
    return textField(char(DisabledPasswordMarker) + password, LoginSize);
}

QByteArray buildRequest(const ConfigRequest &r)
{
    // Starting from all zeros pads every text field and keeps the DHCP flag clear unless the DHCP
    // branch fills it.
    QByteArray d(RequestSize, '\0');
    d[0] = static_cast<char>(RequestType);
    d[1] = 0x01;
    // Id high byte first: 0x1234 goes out as 0x12, 0x34, the order matchAck compares in.
    d[IdAt] = static_cast<char>(r.id >> 8);
    d[IdAt + 1] = static_cast<char>(r.id & 0xFF);
    putBytes(d, MacAt, r.mac);
    put(d, LoginUserAt, textField(r.loginUser, LoginSize));
    put(d, LoginPasswordAt, textField(r.loginPassword, LoginSize));
    put(d, NameAt, textField(r.name, NameSize));
    put(d, UserAt, textField(r.user, LoginSize));
    put(d, PasswordAt, passwordField(r.password, r.disablePassword));
    if (r.dhcp) {
        // The instrument takes every address from DHCP; the boxes' values are not sent.
        std::fill(d.begin() + DhcpAt, d.begin() + TelnetPortAt, char(0xFF));
    } else {
        // Without DHCP the flag byte at offset 106 stays zero from the initial fill.
        putBytes(d, IPAt, r.ip);
        putBytes(d, SubnetMaskAt, r.subnetMask);
        putBytes(d, GatewayAt, r.gateway);
    }
    // The port fills the last two bytes, 119 and 120, high byte first.
    d[TelnetPortAt] = static_cast<char>(r.telnetPort >> 8);
    d[TelnetPortAt + 1] = static_cast<char>(r.telnetPort & 0xFF);
    return d;
}

bool parseRequest(const QByteArray &d, ConfigRequest &r)
{
    // Short datagrams are refused before any offset is read, so every index below stays inside d.
    if (d.size() < RequestSize || byteAt(d, 0) != RequestType)
        return false;
    // r is touched only after both checks pass, so a refused datagram leaves it as it was.
    r = ConfigRequest();
    r.id = static_cast<quint16>(byteAt(d, IdAt) << 8 | byteAt(d, IdAt + 1));
    getBytes(d, MacAt, r.mac);
    r.loginUser = textAt(d, LoginUserAt, LoginSize);
    r.loginPassword = textAt(d, LoginPasswordAt, LoginSize);
    r.name = textAt(d, NameAt, NameSize);
    r.user = textAt(d, UserAt, LoginSize);
    // Any first byte other than the marker means a plain password read over the whole 16 bytes.
    r.disablePassword = byteAt(d, PasswordAt) == DisabledPasswordMarker;
    r.password = r.disablePassword ? textAt(d, PasswordAt + 1, LoginSize - 1)
                                   : textAt(d, PasswordAt, LoginSize);
    // Any nonzero flag means DHCP. The octets are read either way, so a request built with DHCP
    // parses back with all twelve set to 0xFF.
    r.dhcp = byteAt(d, DhcpAt) != 0;
    getBytes(d, IPAt, r.ip);
    getBytes(d, SubnetMaskAt, r.subnetMask);
    getBytes(d, GatewayAt, r.gateway);
    r.telnetPort
        = static_cast<uint16_t>(byteAt(d, TelnetPortAt) << 8 | byteAt(d, TelnetPortAt + 1));
    return true;
}

bool parseOctet(const QString &text, uint8_t &octet)
{
    bool ok = false;
    // Empty or non-numeric text leaves ok false; "-1" and "256" parse but fail the range check.
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0 || value > 255)
        return false;
    octet = static_cast<uint8_t>(value);
    return true;
}

bool parsePort(const QString &text, uint16_t &port)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Zero is refused as well as anything over 65535.
    if (!ok || value < 1 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

QByteArray buildAck(quint16 id, const std::array<uint8_t, 6> &mac, uint8_t result)
{
    QByteArray d(AckSize, '\0');
    d[0] = static_cast<char>(AckType);
    d[1] = 0x01;
    d[IdAt] = static_cast<char>(id >> 8);
    d[IdAt + 1] = static_cast<char>(id & 0xFF);
    putBytes(d, MacAt, mac);
    // The result code fills offset 10, the last of the 11 bytes, where matchAck reads it.
    d[10] = static_cast<char>(result);
    return d;
}

bool matchAck(const QByteArray &d, quint16 configId, const std::array<uint8_t, 6> &mac, int &result)
{
    if (d.size() < AckSize || byteAt(d, 0) != AckType)
        return false;
    // The id is compared byte by byte in the order buildRequest wrote it, so an answer to an
    // earlier request with another id is ignored.
    if (byteAt(d, IdAt) != (configId >> 8) || byteAt(d, IdAt + 1) != (configId & 0xFF))
        return false;
    std::array<uint8_t, 6> answered {};
    getBytes(d, MacAt, answered);
    // A reply from a different instrument that happens to carry the same id does not count.
    if (answered != mac)
        return false;
    // result is written only on a match.
    result = byteAt(d, 10);
    return true;
}

ResultReport reportFor(int result)
{
    using MessageBox::Kind;
    // A code outside the four enumerators falls to default, whose report has show false, so
    // nothing is shown.
    switch (static_cast<Result>(result)) {
    case Result::Rejected:
        return {true, Kind::Error,
                QStringLiteral("The new network configuration was rejected by the instrument.")};
    case Result::Accepted:
        return {true, Kind::Information,
                QStringLiteral("The new network configuration was accepted by the instrument.\r\r"
                               "Please wait about 30 seconds while the Ethernet Interface in the "
                               "instrument is reinitialized\rand then refresh the device list to "
                               "view the changes.")};
    case Result::WrongLogin:
        return {true, Kind::Error, QStringLiteral("Incorrect username or password.")};
    case Result::TelnetActive:
        return {true, Kind::Error,
                QStringLiteral("A Telnet connection to the instrument is active.\rThe new network "
                               "configuration was rejected by the instrument.\r\rPlease disconnect "
                               "the Telnet session and try again.")};
    default:
        return {};
    }
}

} // namespace Config
