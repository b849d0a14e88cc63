#include "InstrumentLink.h"

#include "ConfigProtocol.h"
#include "Wait.h"

#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QPointer>
#include <QTimer>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QVariant>
#include <cerrno>
#include <chrono>
#include <sys/socket.h>

namespace {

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
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning)
            || !(f & QNetworkInterface::CanBroadcast) || (f & QNetworkInterface::IsLoopBack))
            continue;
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

InstrumentLink::InstrumentLink(QObject *parent)
    : QObject(parent)
{
    SetupComponents(true);
    PerfFrequency = 1'000'000'000; // PerfCounter() counts nanoseconds
}

InstrumentLink::~InstrumentLink()
{
    SetupComponents(false);
}

void InstrumentLink::SetupComponents(bool create)
{
    if (!create) {
        delete UDPServer;
        UDPServer = nullptr;
        destroyTelnet();
        return;
    }
    if (!UDPServer)
        bindDiscoverySocket();
    if (!Telnet)
        createTelnet();
}

void InstrumentLink::bindDiscoverySocket()
{
    delete UDPServer;
    UDPServer = new QUdpSocket(this);
    connect(UDPServer, &QUdpSocket::readyRead, this, &InstrumentLink::readPendingDatagrams);
    // Exclusive: a second program on the port would silently share the replies.
    if (!UDPServer->bind(QHostAddress::AnyIPv4, Discovery::Port, QUdpSocket::DontShareAddress)) {
        m_socketError = tr("UDP port %1 cannot be used: %2")
                            .arg(Discovery::Port)
                            .arg(UDPServer->errorString());
        emit SocketFailed(m_socketError);
        return;
    }
    m_socketError.clear();
    UDPServer->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                               QVariant(ReceiveBufferBytes));
}

bool InstrumentLink::IsBound() const
{
    return UDPServer && UDPServer->state() == QAbstractSocket::BoundState;
}

bool InstrumentLink::Search()
{
    Replies.clear();
    // Another program may have released the port since the last attempt.
    if (!IsBound())
        bindDiscoverySocket();
    if (!IsBound())
        return false;

    const quint16 id = static_cast<quint16>(QRandomGenerator::global()->bounded(0xFFFF));
    SearchId = Discovery::FormatSearchId(id);
    const QByteArray query = Discovery::BuildQuery(id);

    bool anySent = false;
    for (int round = 0; round < QueryRounds; ++round) {
        if (sendQuery(query))
            anySent = true;
        Wait::processFor(PassesPerRound);
        if (!IsBound())
            break; // a link reset inside the wait
    }
    if (anySent && IsBound())
        m_socketError.clear();
    return anySent;
}

bool InstrumentLink::sendQuery(const QByteArray &query)
{
    if (!IsBound())
        return false;
    bool sent = false;
    QString reason;
    const QList<int> interfaces = broadcastInterfaces();
    for (int index : interfaces) {
        QNetworkDatagram datagram(query, QHostAddress::Broadcast, Discovery::Port);
        datagram.setInterfaceIndex(static_cast<uint>(index));
        if (UDPServer->writeDatagram(datagram) == query.size())
            sent = true;
        else
            reason = UDPServer->errorString();
    }
    if (interfaces.isEmpty()) {
        if (UDPServer->writeDatagram(query, QHostAddress::Broadcast, Discovery::Port) == query.size())
            sent = true;
        else
            reason = UDPServer->errorString();
    }
    if (!sent) {
        m_socketError = tr("The search query could not be sent: %1").arg(reason);
        emit SocketFailed(m_socketError);
    }
    return sent;
}

void InstrumentLink::readPendingDatagrams()
{
    while (UDPServer && UDPServer->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = UDPServer->receiveDatagram();
        UDPRead(datagram.data(), static_cast<int>(datagram.interfaceIndex()));
    }
}

void InstrumentLink::UDPRead(const QByteArray &datagram, int interfaceIndex)
{
    const int selectedRow = m_selectedRow ? m_selectedRow() : -1;
    if (datagram.isEmpty())
        return;
    const auto type = static_cast<uint8_t>(datagram[0]);
    if (type == Discovery::ReplyType) {
        if (SearchId.isEmpty() || Discovery::EchoedSearchId(datagram) != SearchId)
            return; // a late answer to an earlier search
        InstrumentEntry entry;
        if (Discovery::DecodeReply(datagram, entry) != Discovery::DecodeResult::Ok)
            return; // never keep a partly filled entry
        entry.InterfaceIndex = interfaceIndex;
        storeReply(std::move(entry));
    } else if (type == Discovery::AckType) {
        emit AcknowledgementReceived(datagram, selectedRow);
        matchAcknowledgement(datagram, selectedRow);
    }
}

void InstrumentLink::matchAcknowledgement(const QByteArray &datagram, int selectedRow)
{
    // Only a dialog that sent a request waits; a late or repeated answer finds nobody.
    if (!m_configWaiting || selectedRow < 0 || selectedRow >= static_cast<int>(Replies.size()))
        return;
    int result = 0;
    if (!Config::MatchAck(datagram, ConfigId, Replies[static_cast<size_t>(selectedRow)].MAC, result))
        return;
    m_configWaiting = false;
    emit ConfigurationAnswered(result);
}

quint16 InstrumentLink::NewConfigId()
{
    ConfigId = Config::DrawId();
    return ConfigId;
}

bool InstrumentLink::SendConfiguration(int Index, const QByteArray &request, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (Index < 0 || Index >= static_cast<int>(Replies.size()))
        return fail(tr("The instrument is no longer listed; refresh the instrument list."));
    if (!IsBound())
        bindDiscoverySocket();
    if (!IsBound())
        return fail(m_socketError);
    // A limited broadcast leaves by one interface only: the one the instrument answered on,
    // not whichever the routing table prefers.
    QNetworkDatagram datagram(request, QHostAddress::Broadcast, Discovery::Port);
    const int interfaceIndex = Replies[static_cast<size_t>(Index)].InterfaceIndex;
    if (interfaceIndex > 0)
        datagram.setInterfaceIndex(static_cast<uint>(interfaceIndex));
    if (UDPServer->writeDatagram(datagram) != request.size())
        return fail(UDPServer->errorString());
    m_configWaiting = true;
    return true;
}

void InstrumentLink::ClearReplies()
{
    Replies.clear();
    emit TableChanged();
}

void InstrumentLink::storeReply(InstrumentEntry entry)
{
    // Instruments answer each query of a search; one entry per instrument (by MAC).
    for (InstrumentEntry &existing : Replies) {
        if (existing.MAC == entry.MAC) {
            entry.UserName = existing.UserName;
            entry.Password = existing.Password;
            entry.AddressText = existing.AddressText;
            existing = std::move(entry);
            emit TableChanged();
            return;
        }
    }
    Replies.push_back(std::move(entry));
    emit TableChanged();
}

QString InstrumentLink::GetIPAddress(int Index) const
{
    const InstrumentEntry &r = Replies.at(static_cast<size_t>(Index));
    if (r.IP[0] == 0)
        return QString::fromLatin1(r.AddressText);
    return Discovery::DottedQuad(r.IP);
}

QString InstrumentLink::GetSubnetMask(int Index) const
{
    return Discovery::DottedQuad(Replies.at(static_cast<size_t>(Index)).SubnetMask);
}

QString InstrumentLink::GetGateway(int Index) const
{
    return Discovery::DottedQuad(Replies.at(static_cast<size_t>(Index)).Gateway);
}

QString InstrumentLink::GetMACAddress(int Index) const
{
    return Discovery::MacText(Replies.at(static_cast<size_t>(Index)).MAC);
}

QString InstrumentLink::GetName(int Index) const
{
    return QString::fromLatin1(Replies.at(static_cast<size_t>(Index)).Name);
}

int InstrumentLink::GetTelnetPort(int Index) const
{
    return Replies.at(static_cast<size_t>(Index)).TelnetPort;
}

// ---------------------------------------------------------------------------------------------
// The Telnet session

int64_t InstrumentLink::PerfCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void InstrumentLink::StampTx()
{
    TxStamp = PerfCounter();
}

void InstrumentLink::createTelnet()
{
    KeepAlive = new QTimer(this);
    KeepAlive->setInterval(1000);
    connect(KeepAlive, &QTimer::timeout, this, &InstrumentLink::KeepAliveTimer);
    KeepAliveTag = 0;

    Telnet = new QTcpSocket(this);
    connect(Telnet, &QTcpSocket::connected, this, &InstrumentLink::TelnetConnected);
    connect(Telnet, &QTcpSocket::disconnected, this, &InstrumentLink::TelnetDisconnected);
    connect(Telnet, &QTcpSocket::readyRead, this, &InstrumentLink::telnetReadyRead);
}

void InstrumentLink::destroyTelnet()
{
    if (KeepAlive) {
        KeepAlive->stop();
        delete KeepAlive;
        KeepAlive = nullptr;
    }
    if (Telnet) {
        // Freed with the link: nothing is reported to the windows from here on.
        Telnet->disconnect(this);
        Telnet->abort();
        Telnet->deleteLater();
        Telnet = nullptr;
    }
    m_codec.reset();
    m_sessionOpen = false;
}

const InstrumentEntry *InstrumentLink::selectedEntry() const
{
    if (Selected < 0 || Selected >= static_cast<int>(Replies.size()))
        return nullptr;
    return &Replies[static_cast<size_t>(Selected)];
}

bool InstrumentLink::OpenTelnet(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!selectedEntry())
        return fail(tr("No instrument is selected."));
    if (!Telnet)
        createTelnet();
    if (Telnet->state() != QAbstractSocket::UnconnectedState)
        Telnet->abort();

    const QString host = GetIPAddress(Selected);
    const int port = GetTelnetPort(Selected);
    LoginDone = false;
    m_writeFailed = false;
    m_codec = std::make_unique<TelnetCodec>(
        TelnetCodec::Role::Client,
        TelnetCodec::Callbacks{
            [this](const QByteArray &text) { TelnetDataAvailable(text); },
            [this](const QByteArray &bytes) {
                if (!Telnet || Telnet->write(bytes) != bytes.size())
                    m_writeFailed = true;
            },
            {},
            {}});
    QPointer<QTcpSocket> socket = Telnet;
    socket->connectToHost(host, static_cast<quint16>(port));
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

bool InstrumentLink::WaitForLogin()
{
    // A refused login closes the connection; there is nothing left to wait for then.
    Wait::until([this] { return LoginDone || !Telnet || Telnet->state() != QAbstractSocket::ConnectedState; },
                1000);
    return LoginDone;
}

void InstrumentLink::CloseTelnet()
{
    if (!Telnet || Telnet->state() == QAbstractSocket::UnconnectedState)
        return;
    QPointer<QTcpSocket> socket = Telnet;
    socket->disconnectFromHost();
    if (socket && socket->state() != QAbstractSocket::UnconnectedState
        && !socket->waitForDisconnected(1000) && socket)
        socket->abort();
}

bool InstrumentLink::IsConnected()
{
    if (!Telnet || Telnet->state() != QAbstractSocket::ConnectedState)
        return false;
    // The instrument may have closed the line without the event loop having seen it yet
    // (a refused login closes at once). Ask the socket itself, as a blocking client would.
    char probe;
    const auto fd = Telnet->socketDescriptor();
    const ssize_t peeked = fd >= 0 ? ::recv(static_cast<int>(fd), &probe, 1, MSG_PEEK | MSG_DONTWAIT) : 1;
    if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        Telnet->abort(); // reports the end through TelnetDisconnected
        return false;
    }
    return true;
}

bool InstrumentLink::writeRaw(const QByteArray &bytes)
{
    if (!Telnet || !m_codec || Telnet->state() != QAbstractSocket::ConnectedState)
        return false;
    m_writeFailed = false;
    m_codec->Send(bytes);
    if (!m_writeFailed && Telnet)
        Telnet->flush();
    return !m_writeFailed && Telnet && Telnet->state() == QAbstractSocket::ConnectedState;
}

void InstrumentLink::writeLine(const QByteArray &text)
{
    writeRaw(text + "\r\n");
}

bool InstrumentLink::Transmit(const QByteArray &text, QByteArray &answer, bool wait)
{
    answer.clear();
    KeepAliveTag = 0;
    ClearAnswer();
    if (!IsConnected())
        return false;
    emit LogLine("TX: " + text);
    StampTx();
    if (!writeRaw(text)) {
        // A broken connection: the session ends here.
        if (Telnet && Telnet->state() != QAbstractSocket::UnconnectedState)
            Telnet->abort();
        TelnetDisconnected();
        return false;
    }
    if (!wait)
        return true;
    if (!WaitForAnswer())
        return false;
    TakeAnswer(answer);
    return true;
}

void InstrumentLink::ClearAnswer()
{
    Answer.clear();
    AnswerComplete = false;
}

bool InstrumentLink::WaitForAnswer()
{
    // A dropped line cannot complete an answer any more, so the wait ends with it.
    Wait::until(
        [this] {
            return AnswerComplete || !Telnet || Telnet->state() != QAbstractSocket::ConnectedState;
        },
        300);
    return AnswerComplete;
}

void InstrumentLink::TakeAnswer(QByteArray &answer)
{
    answer = Answer;
    ClearAnswer();
}

double InstrumentLink::ElapsedMs() const
{
    const int64_t ticks = RxStamp - TxStamp;
    if (ticks <= 0 || PerfFrequency <= 0)
        return 0;
    return static_cast<double>(ticks) / static_cast<double>(PerfFrequency) * 1000.0;
}

int InstrumentLink::ModuleCommandMode(bool enter)
{
    ClearAnswer();
    // Sent directly: no "TX: " line, no time stamp, no keep-alive reset.
    if (!writeRaw(QByteArray(enter ? "@AT+++" : "@AT---") + "\r\n"))
        return MODULE_MODE_ERROR;
    if (!WaitForAnswer())
        return MODULE_MODE_NO_ANSWER;
    return TelnetText::ClassifyModuleAnswer(Answer);
}

void InstrumentLink::TelnetConnected()
{
    // Nagle stays on, as the instruments have always been driven.
    Telnet->setSocketOption(QAbstractSocket::LowDelayOption, 0);
    m_sessionOpen = true;
    KeepAliveTag = 0;
    KeepAlive->start();
}

void InstrumentLink::TelnetDisconnected()
{
    if (KeepAlive)
        KeepAlive->stop();
    KeepAliveTag = 0;
    // However the line ended (the instrument, a failed write, the user), the windows are reset
    // once for it.
    if (!m_sessionOpen)
        return;
    m_sessionOpen = false;
    emit SessionEnded();
}

void InstrumentLink::telnetReadyRead()
{
    if (!Telnet || !m_codec)
        return;
    const QByteArray bytes = Telnet->readAll();
    m_codec->Receive(bytes);
}

void InstrumentLink::TelnetDataAvailable(const QByteArray &text)
{
    RxStamp = PerfCounter();
    const InstrumentEntry *entry = selectedEntry();
    if (TelnetText::IsLoginPrompt(text)) {
        writeLine(entry ? entry->UserName : QByteArray());
        Wait::sleep(100);
    } else if (TelnetText::IsPasswordPrompt(text)) {
        writeLine(entry ? entry->Password : QByteArray());
        Wait::sleep(100);
        LoginDone = true;
    } else if (TelnetText::AppendChunk(Answer, text)) {
        AnswerComplete = true;
    }
    emit LogLine("RX: " + Answer + " - " + TelnetText::FormatMs(ElapsedMs()).toLatin1() + " mS.");
}

void InstrumentLink::KeepAliveTimer()
{
    ++KeepAliveTag;
    if (KeepAliveTag > 60) {
        KeepAliveTag = 0;
        QByteArray unused;
        Transmit("\r", unused, false);
    }
}
