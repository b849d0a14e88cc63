#pragma once

#include "MessageBox.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The configuration exchange with one instrument: the 121-byte request that carries a new
// network configuration, and the instrument's acknowledgement with its result code.
namespace Config {

constexpr int RequestSize = 121;
constexpr int AckSize = 11;
constexpr uint8_t RequestType = 0x30;
constexpr uint8_t AckType = 0x31;

// Field offsets and sizes inside the request.
constexpr int IdAt = 2;
constexpr int MacAt = 4;
constexpr int LoginUserAt = 10;
constexpr int LoginPasswordAt = 26;
constexpr int NameAt = 42;
constexpr int UserAt = 74;
constexpr int PasswordAt = 90;
constexpr int DhcpAt = 106;
constexpr int IPAt = 107;
constexpr int SubnetMaskAt = 111;
constexpr int GatewayAt = 115;
constexpr int TelnetPortAt = 119;
constexpr int LoginSize = 16;
constexpr int NameSize = 32;
constexpr uint8_t DisabledPasswordMarker = 0x01;

// Result codes the instrument answers with.
enum class Result : int { Rejected = 0, Accepted = 1, WrongLogin = 2, TelnetActive = 3 };

// Everything one request carries.
struct ConfigRequest
{
    quint16 id = 0;
    std::array<uint8_t, 6> mac {};
    QByteArray loginUser;
    QByteArray loginPassword;
    QByteArray name;
    QByteArray user;
    QByteArray password;
    bool disablePassword = false;
    bool dhcp = false;
    std::array<uint8_t, 4> ip {};
    std::array<uint8_t, 4> subnetMask {};
    std::array<uint8_t, 4> gateway {};
    uint16_t telnetPort = 0;
};

// A fresh id, 0..65534 (65535 is never drawn).
quint16 drawId();

// The first size bytes of text, zero-padded to size; a text of exactly size bytes has no zero.
QByteArray textField(const QByteArray &text, int size);

// The new-password field: the text, or with the password disabled the marker byte followed by
// the first 15 bytes of the text.
QByteArray passwordField(const QByteArray &password, bool disable);

// The 121 bytes. With DHCP the flag and all twelve address octets are 0xFF.
QByteArray buildRequest(const ConfigRequest &request);

// The reverse, for simulated instruments: false unless a whole request of type 0x30. Text
// fields come back without their padding; a disabled password sets DisablePassword and leaves
// the text after the marker in Password.
bool parseRequest(const QByteArray &datagram, ConfigRequest &request);

// How the dialog's boxes convert. An octet box must hold a whole number from 0 to 255, the
// port box one from 1 to 65535.
bool parseOctet(const QString &text, uint8_t &octet);
bool parsePort(const QString &text, uint16_t &port);

// An acknowledgement as the instrument sends it.
QByteArray buildAck(quint16 id, const std::array<uint8_t, 6> &mac, uint8_t result);

// True when datagram acknowledges the request with that id, sent to the instrument with that
// MAC; result then holds its result code. Anything shorter than 11 bytes never matches.
bool matchAck(const QByteArray &datagram, quint16 configId, const std::array<uint8_t, 6> &mac,
              int &result);

// What the user is told about a result code; Show is false for codes with no message.
struct ResultReport
{
    bool show = false;
    MessageBox::Kind kind = MessageBox::Kind::Information;
    QString text;
};
ResultReport reportFor(int result);

} // namespace Config
