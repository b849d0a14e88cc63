#include "ConfigProtocol.h"

#include <QRandomGenerator>
#include <algorithm>

namespace Config {

namespace {

void put(QByteArray &d, int at, const QByteArray &bytes)
{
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
    const int nul = field.indexOf('\0');
    return nul < 0 ? field : field.left(nul);
}

} // namespace

quint16 DrawId()
{
    return static_cast<quint16>(QRandomGenerator::global()->bounded(0xFFFF));
}

QByteArray TextField(const QByteArray &text, int size)
{
    QByteArray field = text.left(size);
    field.append(size - field.size(), '\0');
    return field;
}

QByteArray PasswordField(const QByteArray &password, bool disable)
{
    if (!disable)
        return TextField(password, LoginSize);
    return TextField(char(DisabledPasswordMarker) + password, LoginSize);
}

QByteArray BuildRequest(const ConfigRequest &r)
{
    QByteArray d(RequestSize, '\0');
    d[0] = static_cast<char>(RequestType);
    d[1] = 0x01;
    d[IdAt] = static_cast<char>(r.Id >> 8);
    d[IdAt + 1] = static_cast<char>(r.Id & 0xFF);
    putBytes(d, MacAt, r.MAC);
    put(d, LoginUserAt, TextField(r.LoginUser, LoginSize));
    put(d, LoginPasswordAt, TextField(r.LoginPassword, LoginSize));
    put(d, NameAt, TextField(r.Name, NameSize));
    put(d, UserAt, TextField(r.User, LoginSize));
    put(d, PasswordAt, PasswordField(r.Password, r.DisablePassword));
    if (r.DHCP) {
        // The instrument takes every address from DHCP; the boxes' values are not sent.
        std::fill(d.begin() + DhcpAt, d.begin() + TelnetPortAt, char(0xFF));
    } else {
        putBytes(d, IPAt, r.IP);
        putBytes(d, SubnetMaskAt, r.SubnetMask);
        putBytes(d, GatewayAt, r.Gateway);
    }
    d[TelnetPortAt] = static_cast<char>(r.TelnetPort >> 8);
    d[TelnetPortAt + 1] = static_cast<char>(r.TelnetPort & 0xFF);
    return d;
}

bool ParseRequest(const QByteArray &d, ConfigRequest &r)
{
    if (d.size() < RequestSize || byteAt(d, 0) != RequestType)
        return false;
    r = ConfigRequest();
    r.Id = static_cast<quint16>(byteAt(d, IdAt) << 8 | byteAt(d, IdAt + 1));
    getBytes(d, MacAt, r.MAC);
    r.LoginUser = textAt(d, LoginUserAt, LoginSize);
    r.LoginPassword = textAt(d, LoginPasswordAt, LoginSize);
    r.Name = textAt(d, NameAt, NameSize);
    r.User = textAt(d, UserAt, LoginSize);
    r.DisablePassword = byteAt(d, PasswordAt) == DisabledPasswordMarker;
    r.Password = r.DisablePassword ? textAt(d, PasswordAt + 1, LoginSize - 1)
                                   : textAt(d, PasswordAt, LoginSize);
    r.DHCP = byteAt(d, DhcpAt) != 0;
    getBytes(d, IPAt, r.IP);
    getBytes(d, SubnetMaskAt, r.SubnetMask);
    getBytes(d, GatewayAt, r.Gateway);
    r.TelnetPort
        = static_cast<uint16_t>(byteAt(d, TelnetPortAt) << 8 | byteAt(d, TelnetPortAt + 1));
    return true;
}

bool ParseOctet(const QString &text, uint8_t &octet)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0 || value > 255)
        return false;
    octet = static_cast<uint8_t>(value);
    return true;
}

bool ParsePort(const QString &text, uint16_t &port)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 1 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

QByteArray BuildAck(quint16 id, const std::array<uint8_t, 6> &mac, uint8_t result)
{
    QByteArray d(AckSize, '\0');
    d[0] = static_cast<char>(AckType);
    d[1] = 0x01;
    d[IdAt] = static_cast<char>(id >> 8);
    d[IdAt + 1] = static_cast<char>(id & 0xFF);
    putBytes(d, MacAt, mac);
    d[10] = static_cast<char>(result);
    return d;
}

bool MatchAck(const QByteArray &d, quint16 configId, const std::array<uint8_t, 6> &mac, int &result)
{
    if (d.size() < AckSize || byteAt(d, 0) != AckType)
        return false;
    if (byteAt(d, IdAt) != (configId >> 8) || byteAt(d, IdAt + 1) != (configId & 0xFF))
        return false;
    std::array<uint8_t, 6> answered {};
    getBytes(d, MacAt, answered);
    if (answered != mac)
        return false;
    result = byteAt(d, 10);
    return true;
}

ResultReport ReportFor(int result)
{
    using MessageBox::Kind;
    switch (result) {
    case Rejected:
        return {true, Kind::Error,
                QStringLiteral("The new network configuration was rejected by the instrument.")};
    case Accepted:
        return {true, Kind::Information,
                QStringLiteral("The new network configuration was accepted by the instrument.\r\r"
                               "Please wait about 30 seconds while the Ethernet Interface in the "
                               "instrument is reinitialized\rand then refresh the device list to "
                               "view the changes.")};
    case WrongLogin:
        return {true, Kind::Error, QStringLiteral("Incorrect username or password.")};
    case TelnetActive:
        return {true, Kind::Error,
                QStringLiteral("A Telnet connection to the instrument is active.\rThe new network "
                               "configuration was rejected by the instrument.\r\rPlease disconnect "
                               "the Telnet session and try again.")};
    default:
        return {};
    }
}

} // namespace Config
