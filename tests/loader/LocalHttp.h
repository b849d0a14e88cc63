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

    quint16 port() const { return m_server.serverPort(); }
    void stop() { m_server.close(); }

    QMap<QString, QByteArray> bodies; // field -> body
    QSet<QString> silent;
    std::function<void()> onRequest; // runs while the client waits for its answer

    // What the server saw, one entry per request.
    QStringList targets;
    QStringList fields;
    QStringList userAgents;
    QStringList accepts;

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
};
