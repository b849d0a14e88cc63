/*
 * Client side of the remote-control socket. open picks the socket path and, when XDG_RUNTIME_DIR
 * is not an absolute path, checks the fallback directory. It then connects and checks the peer's
 * user id, and only after that succeeds may ask send requests. ask encodes one request and feeds
 * incoming bytes to m_reader until a reply comes, the stream is not understood, time runs out or
 * the line closes. Every failure goes through fail, which records the kind and message for
 * lastFailure and errorString.
 */
#include "RemoteClient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

bool RemoteClient::fail(Failure failure, const QString &why)
{
    // Returns false so callers can write return fail(...) directly.
    m_failure = failure;
    m_error = why;
    return false;
}

bool RemoteClient::open(const QString &path)
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    const QString socketPath = path.isEmpty() ? Remote::socketPath(xdg, ::geteuid()) : path;
    // Only a computed path is checked; a path given by the caller is used as it stands.
    if (path.isEmpty() && !xdg.startsWith('/')) {
        // The fallback directory lies in /tmp, where anyone could have made it.
        const QString dir = Remote::socketDirectory(xdg, ::geteuid());
        const Remote::DirectoryFacts facts = Remote::readDirectoryFacts(dir);
        // A missing directory means Zentrol is not running, not that it is untrusted.
        if (!facts.exists)
            return fail(Failure::NotRunning,
                        QStringLiteral("Zentrol is not running (no %1)").arg(socketPath));
        const QString why = Remote::checkPrivateDirectory(facts, ::geteuid());
        if (!why.isEmpty())
            return fail(Failure::NotTrusted,
                        QStringLiteral("not using %1: the directory %2").arg(dir, why));
    }
    m_socket.connectToServer(socketPath);
    // Waits at most 5 s; server-not-found and refused mean nothing listens, any other error counts
    // as Broken.
    if (!m_socket.waitForConnected(5000)) {
        const auto e = m_socket.error();
        if (e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError)
            return fail(Failure::NotRunning,
                        QStringLiteral("Zentrol is not running (no %1)").arg(socketPath));
        return fail(Failure::Broken,
                    QStringLiteral("cannot reach Zentrol at %1: %2")
                        .arg(socketPath, m_socket.errorString()));
    }
    return serverIsOwnUser();
}

bool RemoteClient::serverIsOwnUser()
{
    // Zero-initialised, so if getsockopt fails the uid shown in the message is 0; SO_PEERCRED
    // gives the user of the process at the other end.
    struct ucred cred
    {
    };
    socklen_t length = sizeof cred;
    const auto fd = static_cast<int>(m_socket.socketDescriptor());
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0
        && Remote::peerAllowed(cred.uid, ::geteuid()))
        return true;
    // Aborted before any request is written, so no password reaches a server of another user.
    m_socket.abort();
    return fail(Failure::NotTrusted,
                QStringLiteral("the remote-control socket is served by another user (uid %1); "
                               "nothing was sent")
                    .arg(cred.uid));
}

std::optional<Remote::Reply> RemoteClient::ask(const QByteArray &text, int timeoutMs)
{
    if (m_socket.state() != QLocalSocket::ConnectedState) {
        fail(Failure::Broken, QStringLiteral("not connected to Zentrol"));
        return std::nullopt;
    }
    m_socket.write(Remote::encodeRequest(text));
    m_socket.flush();
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The reader is asked first because an earlier read may already hold this reply, or the
        // rest of it.
        if (auto reply = m_reader.next())
            return reply;
        if (m_reader.broken()) {
            fail(Failure::Broken, QStringLiteral("Zentrol sent a reply that is not understood"));
            return std::nullopt;
        }
        if (deadline.hasExpired()) {
            // The message rounds down: 1500 ms is reported as 1 s.
            fail(Failure::Broken,
                 QStringLiteral("Zentrol did not answer within %1 s").arg(timeoutMs / 1000));
            return std::nullopt;
        }
        // A closed line with bytes still buffered gets another round to read them.
        if (m_socket.state() != QLocalSocket::ConnectedState && m_socket.bytesAvailable() == 0) {
            fail(Failure::Broken,
                 QStringLiteral("Zentrol closed the connection without an answer"));
            return std::nullopt;
        }
        // Blocks on the socket itself until data comes, the line closes or time is up.
        if (m_socket.bytesAvailable() == 0)
            m_socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        m_reader.feed(m_socket.readAll());
    }
}
