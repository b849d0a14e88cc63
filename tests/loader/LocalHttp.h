#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>

// A small update server on 127.0.0.1 for the length of a test. It answers each field with the
// body set for it, a field it has no body for with 404, and a field marked silent not at all.
class LocalHttp : public QObject
{
public:
    LocalHttp();

    quint16 Port() const { return server.serverPort(); }
    void Stop() { server.close(); }

    QMap<QString, QByteArray> Bodies; // field -> body
    QSet<QString> Silent;
    std::function<void()> OnRequest; // runs while the client waits for its answer

    // What the server saw, one entry per request.
    QStringList Targets;
    QStringList Fields;
    QStringList UserAgents;
    QStringList Accepts;

private:
    void serve(class QTcpSocket *socket);

    QTcpServer server;
};
