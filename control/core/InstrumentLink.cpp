/*
 * Discovers instruments by broadcasting a UDP query on the discovery port and collecting the
 * replies that echo the current search id into m_entries, one entry per MAC. It also matches
 * configuration acknowledgements against the request awaited for the selected row. The same object
 * runs one Telnet session with the selected entry: openTelnet connects, a TelnetCodec built for
 * each session decodes incoming bytes and writes outgoing ones through the socket, and
 * telnetDataAvailable either answers login prompts or gathers the answer text that transmit waits
 * for. Waits go through Wait while other events keep running, so sockets can be reset or freed
 * inside any wait; that is why state is checked again after each one.
 */
#include "InstrumentLink.h"

#include "ConfigProtocol.h"
#include "Wait.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>
#include <cerrno>
#include <chrono>
#include <sys/socket.h>

namespace {

// Each of the four rounds sends one query out of every interface and then runs PassesPerRound
// passes, during which replies arrive through readyRead. Repeating the query gives an instrument
// that missed one another chance, and storeReply merges the repeats.
constexpr int QueryRounds = 4;
constexpr int PassesPerRound = 100;
// Bursts of m_entries from a crowded segment must not overflow the socket's queue.
constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;

// Every up IPv4 interface that can broadcast: on Linux a limited broadcast leaves by one
// interface only, so the query is sent out of each of them.
QList<int> broadcastInterfaces()
{
    QList<int> result;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &ni : all) {
        const auto f = ni.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning)
            || !(f & QNetworkInterface::CanBroadcast) || (f & QNetworkInterface::IsLoopBack))
            continue;
        // One IPv4 address is enough to list an interface. The break stops an interface with
        // several addresses from being listed twice, which would send the query out of it twice
        // per round.
        for (const QNetworkAddressEntry &e : ni.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                result << ni.index();
                break;
            }
        }
    }
    return result;
}

} // namespace

InstrumentLink::InstrumentLink(QObject *parent) : QObject(parent)
{
    // Binds the discovery port and creates the Telnet socket and keep-alive timer at once. A
    // failed bind only records m_socketError and emits socketFailed, and search tries the bind
    // again.
    setupComponents(true);
    m_perfFrequency = 1'000'000'000; // PerfCounter() counts nanoseconds
}

InstrumentLink::~InstrumentLink()
{
    setupComponents(false);
}

void InstrumentLink::setupComponents(bool create)
{
    // Freeing clears the pointers so that a later create builds fresh members. m_entries,
    // m_selected and the ids are kept.
    if (!create) {
        delete m_udpServer;
        m_udpServer = nullptr;
        destroyTelnet();
        return;
    }
    // Creating only fills members that are null, so a second call keeps the existing sockets.
    if (!m_udpServer)
        bindDiscoverySocket();
    if (!m_telnet)
        createTelnet();
}

void InstrumentLink::resetComponents()
{
    // Free first, then create: setupComponents(true) on its own would keep the existing sockets,
    // because it only builds null members.
    setupComponents(false);
    setupComponents(true);
}

void InstrumentLink::bindDiscoverySocket()
{
    // Any earlier socket is deleted first. m_udpServer stays non-null even when the bind fails, so
    // isBound() is what tells the two cases apart.
    delete m_udpServer;
    m_udpServer = new QUdpSocket(this);
    connect(m_udpServer, &QUdpSocket::readyRead, this, &InstrumentLink::readPendingDatagrams);
    // Exclusive: a second program on the port would silently share the m_entries.
    if (!m_udpServer->bind(QHostAddress::AnyIPv4, Discovery::Port, QUdpSocket::DontShareAddress)) {
        m_socketError = tr("UDP port %1 cannot be used: %2")
                            .arg(Discovery::Port)
                            .arg(m_udpServer->errorString());
        emit socketFailed(m_socketError);
        return;
    }
    // A successful bind clears an earlier error, and only then is the receive buffer enlarged.
    m_socketError.clear();
    m_udpServer->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                                 QVariant(ReceiveBufferBytes));
}

bool InstrumentLink::isBound() const
{
    return m_udpServer && m_udpServer->state() == QAbstractSocket::BoundState;
}

bool InstrumentLink::search()
{
    // The table is emptied without emitting tableChanged. Replies to this search refill it, and
    // each storeReply emits the signal.
    m_entries.clear();
    // Another program may have released the port since the last attempt.
    if (!isBound())
        bindDiscoverySocket();
    if (!isBound())
        return false;

    // bounded(0xFFFF) draws a value from 0 to 65534. m_searchId is set before the first query goes
    // out, so udpRead accepts replies that arrive during the first wait and drops late replies to
    // the previous id.
    const quint16 id = static_cast<quint16>(QRandomGenerator::global()->bounded(0xFFFF));
    m_searchId = Discovery::formatSearchId(id);
    const QByteArray query = Discovery::buildQuery(id);

    bool anySent = false;
    for (int round = 0; round < QueryRounds; ++round) {
        if (sendQuery(query))
            anySent = true;
        // Replies are taken in during this wait. A reset in here can delete the socket, so
        // isBound() is checked before the next round.
        Wait::processFor(PassesPerRound);
        if (!isBound())
            break; // a link reset inside the wait
    }
    // An error left by a failed round is cleared only when at least one query got out and the
    // socket is still bound.
    if (anySent && isBound())
        m_socketError.clear();
    return anySent;
}

bool InstrumentLink::sendQuery(const QByteArray &query)
{
    if (!isBound())
        return false;
    // sent becomes true when any interface takes the whole query, and reason keeps only the last
    // failure's text. Example: with two interfaces, a failure on the first and a success on the
    // second returns true and emits nothing.
    bool sent = false;
    QString reason;
    const QList<int> interfaces = broadcastInterfaces();
    for (int index : interfaces) {
        QNetworkDatagram datagram(query, QHostAddress::Broadcast, Discovery::Port);
        datagram.setInterfaceIndex(static_cast<uint>(index));
        if (m_udpServer->writeDatagram(datagram) == query.size())
            sent = true;
        else
            reason = m_udpServer->errorString();
    }
    // When no broadcast-capable IPv4 interface was found, one plain broadcast is tried and the
    // system picks the interface.
    if (interfaces.isEmpty()) {
        if (m_udpServer->writeDatagram(query, QHostAddress::Broadcast, Discovery::Port)
            == query.size())
            sent = true;
        else
            reason = m_udpServer->errorString();
    }
    if (!sent) {
        m_socketError = tr("The search query could not be sent: %1").arg(reason);
        emit socketFailed(m_socketError);
    }
    return sent;
}

void InstrumentLink::readPendingDatagrams()
{
    // m_udpServer is checked on every pass, since a slot connected to a signal emitted from
    // udpRead could reset the components and delete the socket.
    while (m_udpServer && m_udpServer->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udpServer->receiveDatagram();
        // Qt reports interface index 0 when the datagram carries no interface information, and
        // sendConfiguration takes 0 to mean that the system chooses.
        udpRead(datagram.data(), static_cast<int>(datagram.interfaceIndex()));
    }
}

void InstrumentLink::udpRead(const QByteArray &datagram, int interfaceIndex)
{
    // The selected row is read once, at arrival, and the same value goes to the signal and to the
    // match.
    const int selectedRow = m_selectedRow ? m_selectedRow() : -1;
    if (datagram.isEmpty())
        return;
    const auto type = static_cast<uint8_t>(datagram[0]);
    // The first byte tells replies from acknowledgements; a datagram of any other type is ignored.
    if (type == Discovery::ReplyType) {
        if (m_searchId.isEmpty() || Discovery::echoedSearchId(datagram) != m_searchId)
            return; // a late answer to an earlier search
        InstrumentEntry entry;
        if (Discovery::decodeReply(datagram, entry) != Discovery::DecodeResult::Ok)
            return; // never keep a partly filled entry
        // The interface the reply came in on is remembered, so that a later configuration request
        // leaves through it.
        entry.interfaceIndex = interfaceIndex;
        storeReply(std::move(entry));
    } else if (type == Discovery::AckType) {
        // Every acknowledgement is announced, whether it matches or not, and the signal goes out
        // before the matching.
        emit acknowledgementReceived(datagram, selectedRow);
        matchAcknowledgement(datagram, selectedRow);
    }
}

void InstrumentLink::matchAcknowledgement(const QByteArray &datagram, int selectedRow)
{
    // Only a dialog that sent a request waits; a late or repeated answer finds nobody.
    if (!m_configWaiting || selectedRow < 0 || selectedRow >= static_cast<int>(m_entries.size()))
        return;
    // The datagram is matched against m_configId and the MAC of the entry at the selected row.
    // When it does not match, the wait stays open for a later datagram.
    int result = 0;
    if (!Config::matchAck(datagram, m_configId, m_entries[static_cast<size_t>(selectedRow)].mac,
                          result))
        return;
    // The wait ends before the signal is emitted, so a repeated acknowledgement for the same
    // request is dropped.
    m_configWaiting = false;
    emit configurationAnswered(result);
}

quint16 InstrumentLink::newConfigId()
{
    // Each call replaces the id, so acknowledgements that echo the previous id no longer match.
    m_configId = Config::drawId();
    return m_configId;
}

bool InstrumentLink::sendConfiguration(int index, const QByteArray &request, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The row is checked against the table first, since clearEntries or a new search may have
    // emptied the table after the dialog picked the row.
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return fail(tr("The instrument is no longer listed; refresh the instrument list."));
    if (!isBound())
        bindDiscoverySocket();
    if (!isBound())
        return fail(m_socketError);
    // A limited broadcast leaves by one interface only: the one the instrument answered on,
    // not whichever the routing table prefers.
    QNetworkDatagram datagram(request, QHostAddress::Broadcast, Discovery::Port);
    const int interfaceIndex = m_entries[static_cast<size_t>(index)].interfaceIndex;
    // An index of 0 means the arrival interface was not reported, and then the system chooses the
    // interface.
    if (interfaceIndex > 0)
        datagram.setInterfaceIndex(static_cast<uint>(interfaceIndex));
    if (m_udpServer->writeDatagram(datagram) != request.size())
        return fail(m_udpServer->errorString());
    // The wait starts only after the whole request was written. A short write returns early and
    // leaves the earlier wait state as it was.
    m_configWaiting = true;
    return true;
}

void InstrumentLink::clearEntries()
{
    m_entries.clear();
    emit tableChanged();
}

void InstrumentLink::storeReply(InstrumentEntry entry)
{
    // Instruments answer each query of a search; one entry per instrument (by MAC).
    for (InstrumentEntry &existing : m_entries) {
        // Entries are matched by MAC. A repeated reply replaces the network fields but keeps the
        // login and addressText stored for the entry, and the row keeps its position in the table.
        if (existing.mac == entry.mac) {
            entry.userName = existing.userName;
            entry.password = existing.password;
            entry.addressText = existing.addressText;
            existing = std::move(entry);
            emit tableChanged();
            return;
        }
    }
    m_entries.push_back(std::move(entry));
    emit tableChanged();
}

QString InstrumentLink::ipAddress(int index) const
{
    // at() checks the row and throws std::out_of_range for a row outside the table, while the
    // setters ignore such a row through hasEntry.
    const InstrumentEntry &r = m_entries.at(static_cast<size_t>(index));
    // A first octet of 0 is taken to mean the reply gave no address, so the stored addressText is
    // shown instead.
    if (r.ip[0] == 0)
        return QString::fromLatin1(r.addressText);
    return Discovery::dottedQuad(r.ip);
}

QString InstrumentLink::subnetMask(int index) const
{
    return Discovery::dottedQuad(m_entries.at(static_cast<size_t>(index)).subnetMask);
}

QString InstrumentLink::gateway(int index) const
{
    return Discovery::dottedQuad(m_entries.at(static_cast<size_t>(index)).gateway);
}

QString InstrumentLink::macAddress(int index) const
{
    return Discovery::macText(m_entries.at(static_cast<size_t>(index)).mac);
}

QString InstrumentLink::name(int index) const
{
    return QString::fromLatin1(m_entries.at(static_cast<size_t>(index)).name);
}

int InstrumentLink::telnetPort(int index) const
{
    return m_entries.at(static_cast<size_t>(index)).telnetPort;
}

// ---------------------------------------------------------------------------------------------
// The Telnet session

int64_t InstrumentLink::perfCounter()
{
    // steady_clock is monotonic, so wall-clock changes do not affect intervals. The count is in
    // nanoseconds, which matches m_perfFrequency.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void InstrumentLink::stampTx()
{
    m_txStamp = perfCounter();
}

void InstrumentLink::createTelnet()
{
    // The timer is created stopped: telnetConnected starts it and telnetDisconnected stops it.
    m_keepAlive = new QTimer(this);
    m_keepAlive->setInterval(1000);
    connect(m_keepAlive, &QTimer::timeout, this, &InstrumentLink::keepAliveTick);
    m_idleSeconds = 0;

    m_telnet = new QTcpSocket(this);
    connect(m_telnet, &QTcpSocket::connected, this, &InstrumentLink::telnetConnected);
    connect(m_telnet, &QTcpSocket::disconnected, this, &InstrumentLink::telnetDisconnected);
    connect(m_telnet, &QTcpSocket::readyRead, this, &InstrumentLink::telnetReadyRead);
}

void InstrumentLink::destroyTelnet()
{
    if (m_keepAlive) {
        m_keepAlive->stop();
        delete m_keepAlive;
        m_keepAlive = nullptr;
    }
    if (m_telnet) {
        // Freed with the link: nothing is reported to the windows from here on.
        m_telnet->disconnect(this);
        // abort drops the connection at once. The socket is freed with deleteLater, so a call
        // reached from one of the socket's own signals does not free it while that signal is still
        // being handled.
        m_telnet->abort();
        m_telnet->deleteLater();
        m_telnet = nullptr;
    }
    // The codec goes with the socket, and the next openTelnet builds a new one. m_sessionOpen is
    // cleared here without sessionEnded being emitted.
    m_codec.reset();
    m_sessionOpen = false;
}

const InstrumentEntry *InstrumentLink::selectedEntry() const
{
    if (m_selected < 0 || m_selected >= static_cast<int>(m_entries.size()))
        return nullptr;
    return &m_entries[static_cast<size_t>(m_selected)];
}

void InstrumentLink::setLogin(int row, const QByteArray &user, const QByteArray &password)
{
    if (!hasEntry(row))
        return;
    InstrumentEntry &entry = m_entries[static_cast<size_t>(row)];
    entry.userName = user;
    entry.password = password;
}

void InstrumentLink::setState(int row, uint8_t state)
{
    if (hasEntry(row))
        m_entries[static_cast<size_t>(row)].state = state;
}

void InstrumentLink::setLowDelay(bool on)
{
    if (m_telnet)
        m_telnet->setSocketOption(QAbstractSocket::LowDelayOption, on ? 1 : 0);
}

bool InstrumentLink::keepAliveRunning() const
{
    return m_keepAlive && m_keepAlive->isActive();
}

bool InstrumentLink::openTelnet(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!selectedEntry())
        return fail(tr("No instrument is m_selected."));
    if (!m_telnet)
        createTelnet();
    // When an earlier connection is connected, its abort goes through telnetDisconnected and ends
    // the old session before the new one starts.
    if (m_telnet->state() != QAbstractSocket::UnconnectedState)
        m_telnet->abort();

    const QString host = ipAddress(m_selected);
    const int port = telnetPort(m_selected);
    // The login and write flags are reset and a new codec replaces the old one, so nothing from
    // the previous session carries over. The codec's write callback sets m_writeFailed when the
    // socket is gone or takes fewer bytes than given.
    m_loginDone = false;
    m_writeFailed = false;
    m_codec = std::make_unique<TelnetCodec>(
        TelnetCodec::Role::Client,
        TelnetCodec::Callbacks {[this](const QByteArray &text) { telnetDataAvailable(text); },
                                [this](const QByteArray &bytes) {
                                    if (!m_telnet || m_telnet->write(bytes) != bytes.size())
                                        m_writeFailed = true;
                                },
                                {},
                                {}});
    // The QPointer becomes null if a reset deletes the socket during the wait. The lambda and the
    // checks after it test for that before touching the socket.
    QPointer<QTcpSocket> socket = m_telnet;
    socket->connectToHost(host, static_cast<quint16>(port));
    // The wait ends on connected, or on a fall back to unconnected. Using up ConnectPasses leaves
    // the socket still connecting, which is reported as a timeout and aborted.
    Wait::until(
        [&] {
            return !socket || socket->state() == QAbstractSocket::ConnectedState
                || socket->state() == QAbstractSocket::UnconnectedState;
        },
        ConnectPasses);
    if (!socket)
        return fail(tr("The connection was reset."));
    if (socket->state() != QAbstractSocket::ConnectedState) {
        const QString why = socket->state() == QAbstractSocket::UnconnectedState
            ? socket->errorString()
            : tr("Connection timed out.");
        socket->abort();
        return fail(why);
    }
    return true;
}

bool InstrumentLink::waitForLogin()
{
    // A refused login closes the connection; there is nothing left to wait for then.
    Wait::until(
        [this] {
            return m_loginDone || !m_telnet || m_telnet->state() != QAbstractSocket::ConnectedState;
        },
        1000);
    // m_loginDone is set once the password prompt has been answered, not once the instrument
    // accepts the login.
    return m_loginDone;
}

void InstrumentLink::closeTelnet()
{
    if (!m_telnet || m_telnet->state() == QAbstractSocket::UnconnectedState)
        return;
    QPointer<QTcpSocket> socket = m_telnet;
    socket->disconnectFromHost();
    // disconnectFromHost can finish at once and run the disconnect handling, so the QPointer is
    // checked again. A socket still closing after waitForDisconnected(1000) ms is aborted.
    if (socket && socket->state() != QAbstractSocket::UnconnectedState
        && !socket->waitForDisconnected(1000) && socket)
        socket->abort();
}

bool InstrumentLink::isConnected()
{
    if (!m_telnet || m_telnet->state() != QAbstractSocket::ConnectedState)
        return false;
    // The instrument may have closed the line without the event loop having seen it yet
    // (a refused login closes at once). Ask the socket itself, as a blocking client would.
    char probe;
    // A socket without a descriptor (-1) gets peeked = 1, which counts as still connected.
    const auto fd = m_telnet->socketDescriptor();
    const ssize_t peeked
        = fd >= 0 ? ::recv(static_cast<int>(fd), &probe, 1, MSG_PEEK | MSG_DONTWAIT) : 1;
    // A peek of 0 bytes is the peer's orderly close. EAGAIN or EWOULDBLOCK mean the line is open
    // with nothing waiting, and EINTR is not treated as a failure. MSG_PEEK leaves any data in
    // place for readyRead.
    if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        m_telnet->abort(); // reports the end through TelnetDisconnected
        return false;
    }
    return true;
}

bool InstrumentLink::writeRaw(const QByteArray &bytes)
{
    if (!m_telnet || !m_codec || m_telnet->state() != QAbstractSocket::ConnectedState)
        return false;
    // The flag is cleared before send because the codec's write callback only ever sets it.
    m_writeFailed = false;
    m_codec->send(bytes);
    if (!m_writeFailed && m_telnet)
        m_telnet->flush();
    // Success needs every write taken in full and the socket still connected after the flush.
    return !m_writeFailed && m_telnet && m_telnet->state() == QAbstractSocket::ConnectedState;
}

void InstrumentLink::writeLine(const QByteArray &text)
{
    writeRaw(text + "\r\n");
}

bool InstrumentLink::transmit(const QByteArray &text, QByteArray &answer, bool wait)
{
    answer.clear();
    // Every transmit resets the idle count, including the keep-alive's own CR, and discards any
    // answer not yet taken.
    m_idleSeconds = 0;
    clearAnswer();
    if (!isConnected())
        return false;
    emit logLine("TX: " + text);
    // The stamp is taken just before writing; elapsedMs measures from here to the latest receive.
    stampTx();
    if (!writeRaw(text)) {
        // A broken connection: the session ends here.
        if (m_telnet && m_telnet->state() != QAbstractSocket::UnconnectedState)
            m_telnet->abort();
        // This is called directly as well as through the abort's signal, and m_sessionOpen makes
        // sure sessionEnded goes out only once either way.
        telnetDisconnected();
        return false;
    }
    // Without wait, an answer still gathers into m_answer, ready for a later waitForAnswer.
    if (!wait)
        return true;
    if (!waitForAnswer())
        return false;
    takeAnswer(answer);
    return true;
}

void InstrumentLink::clearAnswer()
{
    m_answer.clear();
    m_answerComplete = false;
}

bool InstrumentLink::waitForAnswer()
{
    // A dropped line cannot complete an answer any more, so the wait ends with it.
    Wait::until(
        [this] {
            return m_answerComplete || !m_telnet
                || m_telnet->state() != QAbstractSocket::ConnectedState;
        },
        300);
    // After 300 passes the wait gives up. A partial answer stays in m_answer, where pendingAnswer
    // shows it, until the next clearAnswer.
    return m_answerComplete;
}

void InstrumentLink::takeAnswer(QByteArray &answer)
{
    answer = m_answer;
    clearAnswer();
}

double InstrumentLink::elapsedMs() const
{
    // Example: tx = 1,000,000 and rx = 3,500,000 give 2,500,000 ticks / 1e9 × 1000 = 2.5 ms. A
    // receive stamp no later than the transmit stamp gives 0.
    const int64_t ticks = m_rxStamp - m_txStamp;
    if (ticks <= 0 || m_perfFrequency <= 0)
        return 0;
    return static_cast<double>(ticks) / static_cast<double>(m_perfFrequency) * 1000.0;
}

ModuleModeResult InstrumentLink::moduleCommandMode(bool enter)
{
    clearAnswer();
    // Sent directly: no "TX: " line, no time stamp, no keep-alive reset.
    if (!writeRaw(QByteArray(enter ? "@AT+++" : "@AT---") + "\r\n"))
        return ModuleModeResult::Error;
    if (!waitForAnswer())
        return ModuleModeResult::NoAnswer;
    // The answer is classified where it stands and stays in m_answer until the next clearAnswer.
    return TelnetText::classifyModuleAnswer(m_answer);
}

void InstrumentLink::telnetConnected()
{
    // Nagle stays on, as the instruments have always been driven.
    m_telnet->setSocketOption(QAbstractSocket::LowDelayOption, 0);
    // The session opens here rather than in openTelnet, so a connect that fails never sets
    // m_sessionOpen and never leads to sessionEnded.
    m_sessionOpen = true;
    m_idleSeconds = 0;
    m_keepAlive->start();
}

void InstrumentLink::telnetDisconnected()
{
    if (m_keepAlive)
        m_keepAlive->stop();
    m_idleSeconds = 0;
    // However the line ended (the instrument, a failed write, the user), the windows are reset
    // once for it.
    if (!m_sessionOpen)
        return;
    m_sessionOpen = false;
    emit sessionEnded();
}

void InstrumentLink::telnetReadyRead()
{
    if (!m_telnet || !m_codec)
        return;
    const QByteArray bytes = m_telnet->readAll();
    // The codec decodes the raw bytes and hands the resulting text to telnetDataAvailable through
    // its callback.
    m_codec->receive(bytes);
}

void InstrumentLink::telnetDataAvailable(const QByteArray &text)
{
    // Every decoded chunk stamps the receive time, prompts included.
    m_rxStamp = perfCounter();
    const InstrumentEntry *entry = selectedEntry();
    // Login and password prompts are answered from the selected entry, or with an empty line when
    // no entry is selected. m_loginDone is set after the password line has been sent.
    if (TelnetText::isLoginPrompt(text)) {
        writeLine(entry ? entry->userName : QByteArray());
        Wait::sleep(100);
    } else if (TelnetText::isPasswordPrompt(text)) {
        writeLine(entry ? entry->password : QByteArray());
        Wait::sleep(100);
        m_loginDone = true;
    } else if (TelnetText::appendChunk(m_answer, text)) {
        m_answerComplete = true;
    }
    // The log line shows the whole answer gathered so far, not just this chunk.
    emit logLine("RX: " + m_answer + " - " + TelnetText::formatMs(elapsedMs()).toLatin1() + " mS.");
}

void InstrumentLink::keepAliveTick()
{
    ++m_idleSeconds;
    // The timer ticks every 1000 ms, so the CR goes out on the 61st tick without a transmission.
    // transmit then resets the count itself, and because it does not wait, it does not block.
    if (m_idleSeconds > 60) {
        m_idleSeconds = 0;
        QByteArray unused;
        transmit("\r", unused, false);
    }
}
