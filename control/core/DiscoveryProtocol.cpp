/*
 * Encodes and decodes the discovery exchange: a 4-byte query carrying a search id, and an
 * instrument's reply with a 45-byte fixed part followed by three NUL-ended texts for heading,
 * detail and name. decodeReply and encodeReply share the same byte offsets, so a reply built by
 * encodeReply decodes back to the fields it carries. The other helpers turn addresses and MACs
 * into text and back, and cut login texts to the entry's width.
 */
#include "DiscoveryProtocol.h"

#include <QStringList>
#include <algorithm>

namespace Discovery {

QByteArray buildQuery(quint16 searchId)
{
    QByteArray q(4, '\0');
    q[0] = 0x00;
    q[1] = 0x01;
    q[2] = static_cast<char>(searchId >> 8);
    q[3] = static_cast<char>(searchId & 0xFF);
    return q;
}

QString formatSearchId(quint16 searchId)
{
    // This is the same four-digit upper-case form that echoedSearchId gives, so a reply can be
    // matched by comparing the two strings; 0x0A3F gives "0A3F".
    return QString::asprintf("%04X", static_cast<unsigned>(searchId));
}

QString echoedSearchId(const QByteArray &datagram)
{
    if (datagram.size() < 4)
        return QString();
    return QString::asprintf("%02X%02X", static_cast<uint8_t>(datagram[2]),
                             static_cast<uint8_t>(datagram[3]));
}

namespace {

uint8_t byteAt(const QByteArray &d, int i)
{
    return static_cast<uint8_t>(d[i]);
}

template<size_t N> void copyBytes(const QByteArray &d, int from, std::array<uint8_t, N> &to)
{
    std::copy_n(reinterpret_cast<const uint8_t *>(d.constData()) + from, N, to.begin());
}

// Reads a NUL-ended text starting at pos; returns false when no NUL ends it inside d.
bool readText(const QByteArray &d, int &pos, QByteArray &out)
{
    const int nul = d.indexOf('\0', pos);
    if (nul < 0)
        return false;
    // pos moves past the NUL, so the next text starts right after it.
    out = d.mid(pos, nul - pos);
    pos = nul + 1;
    return true;
}

} // namespace

DecodeResult decodeReply(const QByteArray &d, InstrumentEntry &entry)
{
    if (d.isEmpty() || byteAt(d, 0) != ReplyType)
        return DecodeResult::NotAReply;
    // The fixed part runs to byte 44; the texts start at byte 45.
    if (d.size() < TextStart)
        return DecodeResult::Truncated;

    InstrumentEntry r;
    // Offsets: echoed id 2-3, reserved 4-13, MAC 14-19, IP 20-23, mask 24-27, gateway 28-31, state
    // 32, serial 33-34, DHCP flag 37, Telnet port 38-39. Byte 1 and bytes 40-44 are not read.
    r.kind = byteAt(d, 0);
    r.dhcp = byteAt(d, 37);
    copyBytes(d, 2, r.echoedId);
    copyBytes(d, 4, r.reserved);
    copyBytes(d, 14, r.mac);
    copyBytes(d, 20, r.ip);
    copyBytes(d, 24, r.subnetMask);
    copyBytes(d, 28, r.gateway);
    r.state = byteAt(d, 32);
    // Serial high byte first: 0x01, 0x2C gives 300.
    r.serialNumber = static_cast<uint16_t>(byteAt(d, 33) * 256 + byteAt(d, 34));
    r.byte35 = byteAt(d, 35);
    r.byte36 = byteAt(d, 36);
    r.telnetPort = byteAt(d, 38) * 256 + byteAt(d, 39);

    int pos = TextStart;
    if (!readText(d, pos, r.heading) || !readText(d, pos, r.detail))
        return DecodeResult::Truncated;
    // The name ends at a NUL, at its 32nd character, or with the datagram.
    const QByteArray rest = d.mid(pos, NameMax);
    // mid clips at the datagram's end, so a name with no NUL is still taken: 40 unended bytes give
    // the first 32, and nothing left gives an empty name.
    const int nul = rest.indexOf('\0');
    r.name = nul < 0 ? rest : rest.left(nul);

    // entry is written only here, so a refused or truncated datagram leaves it unchanged.
    entry = r;
    return DecodeResult::Ok;
}

QByteArray encodeReply(const InstrumentEntry &e)
{
    QByteArray d(TextStart, '\0');
    auto put = [&d](int at, const auto &bytes) {
        std::copy(bytes.begin(), bytes.end(), d.begin() + at);
    };
    // A kind of 0, as in a default entry, goes out as the reply type so that decodeReply accepts
    // it.
    d[0] = static_cast<char>(e.kind ? e.kind : ReplyType);
    // d is TextStart bytes long, so each fixed field lands inside it; bytes 1 and 40-44 stay zero.
    put(2, e.echoedId);
    put(4, e.reserved);
    put(14, e.mac);
    put(20, e.ip);
    put(24, e.subnetMask);
    put(28, e.gateway);
    d[32] = static_cast<char>(e.state);
    d[33] = static_cast<char>(e.serialNumber >> 8);
    d[34] = static_cast<char>(e.serialNumber & 0xFF);
    d[35] = static_cast<char>(e.byte35);
    d[36] = static_cast<char>(e.byte36);
    d[37] = static_cast<char>(e.dhcp);
    // Only the low 16 bits of the port are sent.
    d[38] = static_cast<char>((e.telnetPort >> 8) & 0xFF);
    d[39] = static_cast<char>(e.telnetPort & 0xFF);
    // Only the reply's own fields are written. Each text is followed by the NUL that readText
    // looks for; login names, address text and interface index are not sent.
    d += e.heading;
    d += '\0';
    d += e.detail;
    d += '\0';
    d += e.name.left(NameMax);
    d += '\0';
    return d;
}

QString dottedQuad(const std::array<uint8_t, 4> &b)
{
    return QString::asprintf("%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

QString macText(const std::array<uint8_t, 6> &b)
{
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
}

bool parseMac(const QString &text, std::array<uint8_t, 6> &mac)
{
    // The text must split into exactly six parts, each read as hexadecimal, so "0a" and "A" are
    // both accepted; an empty part fails toUInt.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 6)
        return false;
    // On failure, the bytes before the bad part may already have been written into mac.
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok, 16);
        if (!ok || v > 255)
            return false;
        mac[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    return true;
}

bool parseQuad(const QString &text, std::array<uint8_t, 4> &quad)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Decimal only, so "0x10" fails. As with parseMac, octets before a bad part may already be
        // written.
        const uint v = parts[i].toUInt(&ok);
        if (!ok || v > 255)
            return false;
        quad[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    return true;
}

QByteArray cutLogin(const QByteArray &text)
{
    // left counts bytes, so the limit is 16 bytes of the encoded text.
    return text.left(LoginMax);
}

} // namespace Discovery
