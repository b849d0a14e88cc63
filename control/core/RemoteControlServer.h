#pragma once

#include "RemoteProtocol.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>

class InstrumentSession;
class QLocalServer;
class QLocalSocket;

// The remote-control interface: a local socket that scripts use to drive the program.
// Requests are carried out one at a time, in order of arrival; one that arrives while another
// waits for the instrument is queued, never run inside that wait.
class RemoteControlServer : public QObject
{
    Q_OBJECT
public:
    explicit RemoteControlServer(InstrumentSession *session, QObject *parent = nullptr);
    ~RemoteControlServer() override;
    // Creates the socket; false with the reason when it cannot.
    bool start(QString *error);
    // Where the socket is (or would be) for this user.
    static QString socketPath();

    // What one connection remembers: the answer of its own last query, so that its ATOM gets
    // that answer even when another client queried in between.
    struct Session
    {
        QByteArray answer;
        bool queried = false;
        Remote::RequestReader reader;
    };
    // The answer of the last query, kept for ATOM.
    QByteArray lastAnswer() const { return m_lastAnswer; }
    // Carries out one command text and returns the reply.
    Remote::Reply execute(const QByteArray &text, Session &session);

private:
    struct Pending
    {
        QPointer<QLocalSocket> socket;
        QByteArray text;
    };

    bool prepareDirectory(const QString &dir, QString *error) const;
    bool clearStaleSocket(const QString &path, QString *error) const;
    void acceptClients();
    bool peerIsOwnUser(QLocalSocket *socket) const;
    void readClient(QLocalSocket *socket);
    void runQueue();

    Remote::Result doConnect(const QByteArray &text);
    Remote::Result doDisconnect();
    Remote::Result doCmd(const QByteArray &text, Session &session);
    Remote::Reply doAtom(const Session &session);

    InstrumentSession *m_session;
    // The answer of the last query, for an ATOM of a client that has not queried itself.
    QByteArray m_lastAnswer;
    QLocalServer *m_server = nullptr;
    // Shared, so that a command keeps its session even if the client goes away meanwhile.
    QHash<QLocalSocket *, std::shared_ptr<Session>> m_sessions;
    std::deque<Pending> m_queue;
    bool m_running = false;
    uint32_t m_lastAtom = 0;
};
