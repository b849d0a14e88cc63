#pragma once

#include "RemoteProtocol.h"

#include <QLocalSocket>
#include <QString>
#include <optional>

// The client side of the remote-control socket: finds a running Zentrol of the same user and
// asks it one command text at a time. It blocks; it is meant for a command-line program (or a
// thread of its own).
class RemoteClient
{
public:
    enum class Failure { None, NotRunning, NotTrusted, Broken };

    // Connects to the socket at path (default: this user's). A directory or a socket owned by
    // another user is not trusted: the requests may carry a password.
    bool open(const QString &path = {});
    // Sends one command text and waits for its reply, at most timeoutMs.
    std::optional<Remote::Reply> ask(const QByteArray &text, int timeoutMs);

    Failure lastFailure() const { return m_failure; }
    // One line that says what went wrong; it never repeats a request's text.
    QString errorString() const { return m_error; }

private:
    bool fail(Failure failure, const QString &why);
    bool serverIsOwnUser();

    QLocalSocket m_socket;
    Remote::ReplyReader m_reader;
    Failure m_failure = Failure::None;
    QString m_error;
};
