#pragma once
// Drives the program's socket with the real client code, on a thread of its own: the client
// blocks, and the program under test needs its event loop meanwhile.
#include "RemoteClient.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QList>
#include <atomic>
#include <thread>

class AsyncAsk
{
public:
    explicit AsyncAsk(QByteArrayList texts) : m_thread([this, texts] { run(texts); }) { }
    ~AsyncAsk() { m_thread.join(); }

    // Runs the event loop until the client has its replies (bounded).
    bool wait(int passes = 6000)
    {
        return Wait::until([this] { return m_done.load(); }, passes);
    }
    bool done() const { return m_done.load(); }

    QList<Remote::Reply> replies;
    QString error;

private:
    void run(const QByteArrayList &texts)
    {
        RemoteClient client;
        if (!client.open())
            error = client.errorString();
        for (const QByteArray &text : texts) {
            if (!error.isEmpty())
                break;
            const auto reply = client.ask(text, 55000);
            if (reply)
                replies << *reply;
            else
                error = client.errorString();
        }
        m_done = true;
        // Wakes the waiting event loop.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection);
    }

    std::atomic<bool> m_done {false};
    std::thread m_thread;
};

// The codes of the replies, for compact expectations.
inline QList<uint32_t> codes(const QList<Remote::Reply> &replies)
{
    QList<uint32_t> out;
    for (const auto &r : replies)
        out << r.code;
    return out;
}

inline QList<uint32_t> askCodes(const QByteArrayList &texts)
{
    AsyncAsk ask(texts);
    ask.wait();
    return codes(ask.replies);
}
