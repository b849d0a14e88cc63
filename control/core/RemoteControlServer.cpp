/*
 * Serves remote-control requests over a per-user local socket and carries them out through the
 * InstrumentSession. start prepares a private directory, clears a stale socket and then listens.
 * acceptClients admits only peers with this program's effective uid and gives each one a Session
 * with its own framing reader. readClient splits incoming bytes into requests and appends them to
 * one shared queue. runQueue, started from a zero timer, executes the requests one at a time and
 * writes framed replies; m_running keeps it from nesting when waits on the instrument run the
 * event loop again.
 */
#include "RemoteControlServer.h"

#include "InstrumentLink.h"
#include "InstrumentSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

RemoteControlServer::RemoteControlServer(InstrumentSession *session, QObject *parent)
    : QObject(parent), m_session(session)
{
}

RemoteControlServer::~RemoteControlServer()
{
    // Closing removes the socket file, so no client finds a dead program.
    if (m_server)
        m_server->close();
}

QString RemoteControlServer::socketPath()
{
    // XDG_RUNTIME_DIR is passed as it is; Remote::socketPath falls back to a per-uid directory
    // under /tmp when it is not absolute.
    return Remote::socketPath(qgetenv("XDG_RUNTIME_DIR"), ::geteuid());
}

bool RemoteControlServer::start(QString *error)
{
    const QString path = socketPath();
    const QString dir = Remote::socketDirectory(qgetenv("XDG_RUNTIME_DIR"), ::geteuid());
    // Both checks must pass before listening. A failure leaves its reason in error and no server
    // is created.
    if (!prepareDirectory(dir, error) || !clearStaleSocket(path, error))
        return false;
    m_server = new QLocalServer(this);
    // Only this user may reach the socket; the peer's uid is checked on top of that.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        if (error)
            *error
                = tr("Remote control is not available: %1: %2").arg(path, m_server->errorString());
        // The failed server is deleted and the pointer cleared, so the destructor does not close
        // it.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &RemoteControlServer::acceptClients);
    return true;
}

bool RemoteControlServer::prepareDirectory(const QString &dir, QString *error) const
{
    // An absolute XDG_RUNTIME_DIR is used as given, without the owner and mode checks below.
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && qgetenv("XDG_RUNTIME_DIR").startsWith('/'))
        return true; // the session's own private directory
    // Without one, a directory of our own under /tmp; anyone could have made it first, so it
    // is used only when it is ours and closed to others.
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = tr("Remote control is not available: cannot create %1: %2")
                         .arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // An empty reason means the directory passed; otherwise the phrase completes the error
    // sentence.
    const QString why = Remote::checkPrivateDirectory(Remote::readDirectoryFacts(dir), ::geteuid());
    if (!why.isEmpty() && error)
        *error = tr("Remote control is not available: the directory %1 %2.").arg(dir, why);
    return why.isEmpty();
}

bool RemoteControlServer::clearStaleSocket(const QString &path, QString *error) const
{
    if (!QFile::exists(path))
        return true;
    // A socket that still answers belongs to a running Zentrol; one that does not was left by
    // a run that ended without closing it.
    QLocalSocket probe;
    probe.connectToServer(path);
    // The probe waits at most one second for an answer.
    if (probe.waitForConnected(1000)) {
        probe.abort();
        if (error)
            *error = tr("Another Zentrol is already running and takes the remote commands (%1). "
                        "This one cannot be driven by zentrol-cmd.")
                         .arg(path);
        return false;
    }
    // Removes the leftover file so that listen can use the path.
    QLocalServer::removeServer(path);
    return true;
}

void RemoteControlServer::acceptClients()
{
    // Drains every pending connection, since one newConnection signal can stand for several
    // clients.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsOwnUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_sessions.insert(socket, std::make_shared<Session>());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The Session entry goes when the socket object is destroyed, which the deleteLater after
        // a disconnect brings about. Queued requests refer to the socket only through a QPointer.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_sessions.remove(socket); });
    }
}

bool RemoteControlServer::peerIsOwnUser(QLocalSocket *socket) const
{
    struct ucred cred
    {
    };
    socklen_t length = sizeof cred;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    // A failed credential query refuses the peer.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    if (Remote::peerAllowed(cred.uid, ::geteuid()))
        return true;
    qWarning("Zentrol: remote control refused a connection from uid %u", cred.uid);
    return false;
}

void RemoteControlServer::readClient(QLocalSocket *socket)
{
    // Holding a copy of the shared pointer keeps the Session alive for this call.
    const std::shared_ptr<Session> session = m_sessions.value(socket);
    if (!session)
        return;
    session->reader.feed(socket->readAll());
    QByteArray text;
    for (;;) {
        const auto status = session->reader.next(text);
        // An incomplete frame stays in the reader until the next readyRead.
        if (status == Remote::RequestReader::Status::NeedMore)
            break;
        if (status == Remote::RequestReader::Status::Oversized) {
            // Not ours to read any further: say why and hang up.
            socket->write(Remote::encodeReply(Remote::codeOf(Remote::Result::TooLong)));
            socket->disconnectFromServer();
            break;
        }
        // Every complete request is queued with its socket, so requests from all clients run in
        // arrival order.
        m_queue.push_back({socket, text});
    }
    // Started from the event loop, never from inside the socket's signal or a running command.
    if (!m_running && !m_queue.empty())
        QTimer::singleShot(0, this, &RemoteControlServer::runQueue);
}

void RemoteControlServer::runQueue()
{
    // Guards against re-entry: a command waiting on the instrument can run the event loop, and
    // another timer can fire.
    if (m_running)
        return;
    m_running = true;
    while (!m_queue.empty()) {
        Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        // A client that went away still has its command carried out; only the reply is lost.
        std::shared_ptr<Session> session = m_sessions.value(next.socket.data());
        // A fresh, empty Session lets the command run for a client that is gone.
        if (!session)
            session = std::make_shared<Session>();
        const Remote::Reply reply = execute(next.text, *session);
        // The reply is written only while the socket object exists and is still connected.
        if (next.socket && next.socket->state() == QLocalSocket::ConnectedState) {
            next.socket->write(Remote::encodeReply(reply.code, reply.text));
            next.socket->flush();
        }
    }
    m_running = false;
}

Remote::Reply RemoteControlServer::execute(const QByteArray &text, Session &session)
{
    // Refused whole: a cut text would be a different command for the instrument.
    if (text.size() > Remote::MaxCommandText)
        return {Remote::codeOf(Remote::Result::TooLong), {}};
    // Commands are told apart by their leading text only; anything else is NotACommand.
    switch (Remote::recognise(text)) {
    case Remote::Command::Connect:
        return {Remote::codeOf(doConnect(text)), {}};
    case Remote::Command::Disconnect:
        return {Remote::codeOf(doDisconnect()), {}};
    case Remote::Command::Cmd:
        return {Remote::codeOf(doCmd(text, session)), {}};
    case Remote::Command::Atom:
        return doAtom(session);
    case Remote::Command::None:
        break;
    }
    return {Remote::codeOf(Remote::Result::NotACommand), {}};
}

Remote::Result RemoteControlServer::doConnect(const QByteArray &text)
{
    // Each credential is cut to MaxCredential bytes before the connect.
    const Remote::ConnectFields fields = Remote::cutConnect(text);
    const ConnectOutcome outcome = m_session->connectToAddress(
        QString::fromLatin1(fields.address), fields.user.left(Remote::MaxCredential),
        fields.password.left(Remote::MaxCredential));
    switch (outcome) {
    case ConnectOutcome::Connected:
        return Remote::Result::Connected;
    case ConnectOutcome::AlreadyConnected:
        return Remote::Result::AlreadyConnected;
    case ConnectOutcome::NoInstrument:
        return Remote::Result::NoSuchInstrument;
    case ConnectOutcome::LoginRefused:
        return Remote::Result::LoginFailed;
    case ConnectOutcome::OpenFailed:
    // OpenFailed and Lost both come back as ConnectError.
    case ConnectOutcome::Lost:
        break;
    }
    return Remote::Result::ConnectError;
}

Remote::Result RemoteControlServer::doDisconnect()
{
    if (!m_session->link()->isConnected())
        return Remote::Result::NotConnected;
    m_session->disconnectByScript();
    return Remote::Result::Closed;
}

Remote::Result RemoteControlServer::doCmd(const QByteArray &text, Session &session)
{
    InstrumentLink *link = m_session->link();
    // Without a connection, nothing is sent and the result is Closed, which describe words as "not
    // connected; nothing was sent".
    if (!link->isConnected())
        return Remote::Result::Closed;
    // Both answers are cleared and the session is marked as queried, so a command without '?'
    // leaves an empty answer for a later ATOM.
    m_lastAnswer.clear();
    session.answer.clear();
    session.queried = true;
    // Drops the four characters "CMD|". For example, "CMD|*RST" sends "*RST" plus a newline.
    const QByteArray command = text.mid(4);
    // A '?' anywhere in the text makes it a query.
    const bool query = command.contains('?');
    QByteArray answer;
    // Whether the exchange worked is not looked at: a query without an answer keeps "".
    link->transmit(command + "\n", answer, query);
    if (!query)
        return Remote::Result::CommandSent;
    m_lastAnswer = answer;
    session.answer = answer;
    return Remote::Result::QuerySent;
}

Remote::Reply RemoteControlServer::doAtom(const Session &session)
{
    // A client that has sent a command reads only its own answer. One that never has reads the
    // latest query answer of any client.
    const QByteArray &answer = session.queried ? session.answer : m_lastAnswer;
    // An empty answer gives code 0 and does not advance the atom counter.
    if (answer.isEmpty())
        return {0, {}};
    // Each non-empty ATOM gets the next code from nextAtom, which wraps within FirstAtom to
    // LastAtom.
    m_lastAtom = Remote::nextAtom(m_lastAtom);
    return {m_lastAtom, answer};
}
