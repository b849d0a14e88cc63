/*
 * Finds instruments on the local network. A UDP socket bound exclusively to Discovery::Port
 * broadcasts a query tagged with a random search id, and each reply that echoes that id is decoded
 * and merged into Replies by MAC address. Search() clears the table, rebinds the socket if needed,
 * and repeats the query over several rounds while waiting. Arriving datagrams flow from readyRead
 * through readPendingDatagrams and UDPRead to storeReply. Bind and send failures are kept in
 * m_socketError and announced through SocketFailed.
 */
#include "NetFinderUnit.h"

#include "Wait.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QVariant>

namespace {

// A search sends the query this many times, with a wait of PassesPerRound passes after each, so an
// instrument that misses one broadcast can answer a later one.
constexpr int QueryRounds = 4;
constexpr int PassesPerRound = 100;
// Bursts of replies from a crowded segment must not overflow the socket's queue.
constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;

// Every up IPv4 interface that can broadcast: on Linux a limited broadcast leaves by one
// interface only, so the query is sent out of each of them.
QList<int> broadcastInterfaces()
{
    QList<int> result;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &ni : all) {
        const auto f = ni.flags();
        // Skips interfaces that are down, not running, unable to broadcast, or loopback.
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning)
            || !(f & QNetworkInterface::CanBroadcast) || (f & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : ni.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                result << ni.index();
                // One IPv4 address is enough; the break keeps an interface with several addresses
                // from being listed twice.
                break;
            }
        }
    }
    return result;
}

} // namespace

TNetFinder::TNetFinder(QObject *parent)
    : QObject(parent)
{
    // The socket is bound at once; a failure leaves m_socketError set for SocketError().
    SetupComponents(true);
}

TNetFinder::~TNetFinder()
{
    SetupComponents(false);
}

void TNetFinder::SetupComponents(bool ACreate)
{
    // Freeing deletes only the socket; Replies and SearchId are left as they are.
    if (!ACreate) {
        delete UDPServer;
        UDPServer = nullptr;
        return;
    }
    // Creating a second time does not rebind a socket that already exists.
    if (!UDPServer)
        bindDiscoverySocket();
}

void TNetFinder::bindDiscoverySocket()
{
    // Any earlier socket, bound or not, is replaced, and its queued datagrams are dropped with it.
    delete UDPServer;
    UDPServer = new QUdpSocket(this);
    // Connected before the bind, so no datagram that arrives right after binding is missed.
    connect(UDPServer, &QUdpSocket::readyRead, this, &TNetFinder::readPendingDatagrams);
    // Exclusive: a second program on the port would silently share the replies.
    if (!UDPServer->bind(QHostAddress::AnyIPv4, Discovery::Port, QUdpSocket::DontShareAddress)) {
        m_socketError = tr("UDP port %1 cannot be used: %2")
                            .arg(Discovery::Port)
                            .arg(UDPServer->errorString());
        emit SocketFailed(m_socketError);
        // The unbound socket stays, so IsBound() is false and the next Search() tries again.
        return;
    }
    m_socketError.clear();
    // Set only after a successful bind.
    UDPServer->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                               QVariant(ReceiveBufferBytes));
}

bool TNetFinder::IsBound() const
{
    return UDPServer && UDPServer->state() == QAbstractSocket::BoundState;
}

bool TNetFinder::Search()
{
    // Cleared first, so a search that cannot start leaves an empty table.
    Replies.clear();
    // Another program may have released the port since the last attempt.
    if (!IsBound())
        bindDiscoverySocket();
    if (!IsBound())
        return false;

    // bounded(0xFFFF) yields 0 to 65534. The text form goes into SearchId for matching replies,
    // and the numeric form goes into the query.
    const quint16 id = static_cast<quint16>(QRandomGenerator::global()->bounded(0xFFFF));
    SearchId = Discovery::FormatSearchId(id);
    const QByteArray query = Discovery::BuildQuery(id);

    bool anySent = false;
    // anySent ends true if any round got the query out, even when other rounds failed.
    for (int round = 0; round < QueryRounds; ++round) {
        if (sendQuery(query))
            anySent = true;
        Wait::Passes(PassesPerRound);
        if (!IsBound())
            break; // a link reset inside the wait
    }
    // An error from an earlier round is dropped once some round succeeded and the socket is still
    // bound.
    if (anySent && IsBound())
        m_socketError.clear();
    return anySent;
}

bool TNetFinder::sendQuery(const QByteArray &query)
{
    if (!IsBound())
        return false;
    bool sent = false;
    QString reason;
    const QList<int> interfaces = broadcastInterfaces();
    for (int index : interfaces) {
        // Limited broadcast, pinned to this interface by its index.
        QNetworkDatagram datagram(query, QHostAddress::Broadcast, Discovery::Port);
        datagram.setInterfaceIndex(static_cast<uint>(index));
        // Only a write of the whole query counts; otherwise the last error text is kept as the
        // reason.
        if (UDPServer->writeDatagram(datagram) == query.size())
            sent = true;
        else
            reason = UDPServer->errorString();
    }
    // With no usable interface, one broadcast is still tried and the system picks the route.
    if (interfaces.isEmpty()) {
        if (UDPServer->writeDatagram(query, QHostAddress::Broadcast, Discovery::Port) == query.size())
            sent = true;
        else
            reason = UDPServer->errorString();
    }
    // The error is reported only when not a single send succeeded.
    if (!sent) {
        m_socketError = tr("The search query could not be sent: %1").arg(reason);
        emit SocketFailed(m_socketError);
    }
    return sent;
}

void TNetFinder::readPendingDatagrams()
{
    // Drains every pending datagram in one readyRead, since one signal can stand for several
    // datagrams.
    while (UDPServer && UDPServer->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = UDPServer->receiveDatagram();
        UDPRead(datagram.data(), static_cast<int>(datagram.interfaceIndex()));
    }
}

void TNetFinder::UDPRead(const QByteArray &AData, int interfaceIndex)
{
    // The selected row is sampled at arrival; it is -1 when no row source has been set.
    const int selectedRow = m_selectedRow ? m_selectedRow() : -1;
    if (AData.isEmpty())
        return;
    // The first byte gives the datagram type; types other than reply and acknowledgement are
    // ignored.
    const auto type = static_cast<uint8_t>(AData[0]);
    if (type == Discovery::ReplyType) {
        // An empty SearchId means no search has begun, so every reply is dropped until one has.
        if (SearchId.isEmpty() || Discovery::EchoedSearchId(AData) != SearchId)
            return; // a late answer to an earlier search
        TReply entry;
        if (Discovery::DecodeReply(AData, entry) != Discovery::DecodeResult::Ok)
            return; // never keep a partly filled entry
        entry.InterfaceIndex = interfaceIndex;
        storeReply(std::move(entry));
    } else if (type == Discovery::AckType) {
        emit AcknowledgementReceived(AData, selectedRow);
    }
}

void TNetFinder::storeReply(TReply entry)
{
    // Instruments answer each query of a search; one entry per instrument (by MAC).
    for (TReply &existing : Replies) {
        // A reply from an instrument already listed replaces its entry but keeps the stored
        // UserName, Password and AddressText.
        if (existing.MAC == entry.MAC) {
            entry.UserName = existing.UserName;
            entry.Password = existing.Password;
            entry.AddressText = existing.AddressText;
            existing = std::move(entry);
            // TableChanged is emitted for a replacement as well as for a new row.
            emit TableChanged();
            return;
        }
    }
    Replies.push_back(std::move(entry));
    emit TableChanged();
}

QString TNetFinder::GetIPAddress(int Index) const
{
    // at() throws std::out_of_range for an index outside the table; a negative index becomes huge
    // after the cast and throws too.
    const TReply &r = Replies.at(static_cast<size_t>(Index));
    // When the first octet is zero, AddressText is returned instead of the dotted quad.
    if (r.IP[0] == 0)
        return QString::fromLatin1(r.AddressText);
    return Discovery::DottedQuad(r.IP);
}

QString TNetFinder::GetSubnetMask(int Index) const
{
    return Discovery::DottedQuad(Replies.at(static_cast<size_t>(Index)).SubnetMask);
}

QString TNetFinder::GetGateway(int Index) const
{
    return Discovery::DottedQuad(Replies.at(static_cast<size_t>(Index)).Gateway);
}

QString TNetFinder::GetMACAddress(int Index) const
{
    return Discovery::MacText(Replies.at(static_cast<size_t>(Index)).MAC);
}

QString TNetFinder::GetName(int Index) const
{
    return QString::fromLatin1(Replies.at(static_cast<size_t>(Index)).Name);
}

int TNetFinder::GetTelnetPort(int Index) const
{
    return Replies.at(static_cast<size_t>(Index)).TelnetPort;
}
