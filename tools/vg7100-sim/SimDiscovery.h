#pragma once

#include "SimConfig.h"

#include <QHash>
#include <QObject>

class QUdpSocket;
class QNetworkDatagram;

// Port 3040 of the simulated instruments: answers discovery queries.
class SimDiscovery : public QObject
{
    Q_OBJECT
public:
    SimDiscovery(SimConfig &config, QObject *parent = nullptr);
    bool start(QString &error);

    // Datagrams sent so far (replies and garbage), for the benchmark's loss count.
    qint64 repliesSent() const { return m_sent; }

    // Sends a datagram from port 3040 the way replies go: to the segment query came from.
    void send(const SimInstrument &instrument, const QByteArray &bytes,
              const QNetworkDatagram &query);
    bool servesInterface(const SimInstrument &instrument, int interfaceIndex) const;

signals:
    // Datagrams that are not discovery queries (configuration requests, later on).
    void otherDatagram(const QNetworkDatagram &datagram);

private:
    void readPending();
    void answerQuery(const QNetworkDatagram &query);

    SimConfig &m_config;
    QUdpSocket *m_socket = nullptr;
    QHash<int, QString> m_interfaceNames;
    QByteArray m_previousId;
    qint64 m_sent = 0;
};
