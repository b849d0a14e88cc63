/*
 * Simulates the discovery side of the instruments on one shared UDP socket. start binds the port
 * and records the host's interface names. After that, readPending sorts each incoming datagram.
 * Four-byte queries go to answerQuery; other traffic leaves through otherDatagram. For every
 * instrument that serves the query's interface, answerQuery sends any configured garbage, then the
 * reply, which may be truncated, repeated or followed by a stale copy. Every outgoing datagram
 * passes through send, which applies the instrument's delay and counts complete writes in m_sent,
 * while m_previousId carries the last query's id from one answerQuery call to the next.
 */
#include "SimDiscovery.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

SimDiscovery::SimDiscovery(SimConfig &config, QObject *parent) : QObject(parent), m_config(config)
{
}

bool SimDiscovery::start(QString &error)
{
    m_socket = new QUdpSocket(this);
    // ShareAddress lets another socket on the same host bind the discovery port as well.
    if (!m_socket->bind(QHostAddress::AnyIPv4, Discovery::Port, QUdpSocket::ShareAddress)) {
        error = m_socket->errorString();
        return false;
    }
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption,
                              QVariant(4 * 1024 * 1024));
    // Indexes are mapped to names once, here; servesInterface compares each query's interface
    // index against this snapshot.
    for (const QNetworkInterface &ni : QNetworkInterface::allInterfaces())
        m_interfaceNames.insert(ni.index(), ni.name());
    connect(m_socket, &QUdpSocket::readyRead, this, &SimDiscovery::readPending);
    return true;
}

void SimDiscovery::readPending()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram();
        const QByteArray data = d.data();
        // A query is exactly four bytes: 0x00, 0x01, then a two-byte id. Empty datagrams, replies
        // and acknowledgements seen on the shared port are dropped rather than passed on.
        if (data.size() == 4 && data[0] == 0x00 && data[1] == 0x01)
            answerQuery(d);
        else if (!data.isEmpty() && static_cast<uint8_t>(data[0]) != Discovery::ReplyType
                 && static_cast<uint8_t>(data[0]) != Discovery::AckType)
            emit otherDatagram(d);
    }
}

bool SimDiscovery::servesInterface(const SimInstrument &instrument, int interfaceIndex) const
{
    // An instrument with no interface answers on every segment; an index missing from the map
    // yields an empty name, which matches no named interface.
    return instrument.interface.isEmpty()
        || m_interfaceNames.value(interfaceIndex) == instrument.interface;
}

namespace {

// Alternately junk of a foreign type and a reply with the right id that ends too early:
// neither may ever add an entry.
QByteArray garbage(int n, const QByteArray &id)
{
    auto *rng = QRandomGenerator::global();
    // QRandomGenerator::bounded excludes its upper limit, so the junk is 1 to TextStart - 1 random
    // bytes long.
    QByteArray junk(static_cast<int>(rng->bounded(1, Discovery::TextStart)), '\0');
    for (char &c : junk)
        c = static_cast<char>(rng->bounded(256));
    if (n % 2) {
        // Odd n: the reply type, a zero byte and the query's id, then random bytes, all cut to
        // TextStart - 1 bytes, short of a full reply.
        junk = QByteArray(1, char(Discovery::ReplyType)) + '\0' + id + junk;
        junk.truncate(Discovery::TextStart - 1);
    } else if (junk[0] == char(Discovery::ReplyType) || junk[0] == char(Discovery::AckType)) {
        junk[0] = 0x7F;
    }
    return junk;
}

} // namespace

void SimDiscovery::answerQuery(const QNetworkDatagram &query)
{
    // The query is four bytes long here, so these are always its two id bytes, echoed in every
    // reply to it.
    const QByteArray id = query.data().mid(2, 2);
    const QByteArray previous = m_previousId;
    // Stored before the loop, so the next query sees this one's id as the previous id whatever the
    // instruments are set to do.
    m_previousId = id;
    for (const SimInstrument &s : m_config.instruments) {
        if (s.reinitialising || !servesInterface(s, query.interfaceIndex()))
            continue;
        // Garbage goes out ahead of the real reply, so a reader must skip it before it finds the
        // entry.
        for (int g = 0; g < s.discovery.garbage; ++g)
            send(s, garbage(g, id), query);
        if (s.discovery.silent)
            continue;
        InstrumentEntry r = s.identity;
        r.echoedId = {static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1])};
        QByteArray reply = Discovery::encodeReply(r);
        // A truncateAt of zero or less leaves the reply whole.
        if (s.discovery.truncateAt > 0)
            reply.truncate(s.discovery.truncateAt);
        for (int i = 0; i < s.discovery.repeat; ++i)
            send(s, reply, query);
        if (s.discovery.stale) {
            // A late answer to an earlier search: the previous id, or any other one.
            const QByteArray old = (!previous.isEmpty() && previous != id)
                ? previous
                : QByteArray(1, char(id[0] ^ 0x80)) + id[1];
            // For example, with no previous id and id 0x12 0x34 the stale reply echoes 0x92 0x34;
            // flipping the top bit of the first byte means it never equals the current id.
            r.echoedId = {static_cast<uint8_t>(old[0]), static_cast<uint8_t>(old[1])};
            send(s, Discovery::encodeReply(r), query);
        }
    }
}

void SimDiscovery::send(const SimInstrument &instrument, const QByteArray &reply,
                        const QNetworkDatagram &query)
{
    const int delay = instrument.delayMs;
    auto send = [this, reply, query] {
        // Reply and query are captured by value, so a delayed send does not depend on the caller's
        // buffers; unicast goes to the sender's address, otherwise to broadcast, always on the
        // discovery port.
        QNetworkDatagram out = m_config.unicastReplies
            ? QNetworkDatagram(reply, query.senderAddress(), Discovery::Port)
            : QNetworkDatagram(reply, QHostAddress::Broadcast, Discovery::Port);
        // Answer on the segment the query came from.
        out.setInterfaceIndex(query.interfaceIndex());
        // Only a write of the full length counts, so repliesSent reports datagrams the socket took
        // whole.
        if (m_socket->writeDatagram(out) == reply.size())
            ++m_sent;
    };
    // The timer is bound to this object, so a delayed send still pending when SimDiscovery is
    // destroyed never runs.
    if (delay > 0)
        QTimer::singleShot(delay, this, send);
    else
        send();
}
