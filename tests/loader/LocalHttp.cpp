/*
 * Runs a loopback HTTP server on a port the system picks. It reads the head of each request,
 * records its target, its field query item and its User-Agent and Accept headers, and answers from
 * the bodies map. Each socket that connects is served when its bytes arrive and is deleted once it
 * disconnects. The onRequest hook runs after the request is recorded and before any answer is
 * written.
 */
#include "LocalHttp.h"

#include <QTcpSocket>
#include <QUrlQuery>

LocalHttp::LocalHttp()
{
    // Port 0 lets the system choose a free port, and port() reads back the port it chose.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

namespace {

// Matches the header name case-insensitively at the start of a line, followed by a colon, and
// returns the rest of that line trimmed; it returns an empty string when no line matches.
QString header(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (const QByteArray &line : lines)
        if (line.toLower().startsWith(name.toLower() + ':'))
            return QString::fromLatin1(line.mid(name.size() + 1).trimmed());
    return {};
}

} // namespace

void LocalHttp::serve(QTcpSocket *socket)
{
    // peek leaves the bytes in the socket, so a head that arrives in pieces is looked at again on
    // the next readyRead until the blank line ends it; at most 64 KiB are looked at.
    const QByteArray pending = socket->peek(64 * 1024);
    if (!pending.contains("\r\n\r\n"))
        return;
    socket->readAll();
    // Splitting on '\n' leaves each '\r' in place, which is why the request line is trimmed here
    // and header() trims its values.
    const QList<QByteArray> lines = pending.left(pending.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    const QString target = QString::fromLatin1(request.value(1));
    const QString field = QUrlQuery(target.section(QLatin1Char('?'), 1)).queryItemValue("field");
    targets << target;
    fields << field;
    userAgents << header(lines, "User-Agent");
    accepts << header(lines, "Accept");
    if (onRequest)
        onRequest();
    // A silent field gets no answer and the socket stays open, so the client is left waiting.
    if (silent.contains(field))
        return;
    const bool known = bodies.contains(field);
    const QByteArray body = bodies.value(field);
    QByteArray response = known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    response += "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(response);
    socket->disconnectFromHost();
}
