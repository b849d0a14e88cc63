#pragma once

#include "DiscoveryProtocol.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QUdpSocket;
class QNetworkDatagram;

// The control program's link object: discovery of instruments over UDP, the instrument
// table, and the one Telnet session with an instrument.
class TNetFinder : public QObject
{
    Q_OBJECT
public:
    explicit TNetFinder(QObject *parent = nullptr);
    ~TNetFinder() override;

    // Creates (true) or frees (false) the UDP socket and the Telnet members. The table survives.
    void SetupComponents(bool ACreate);

    // One discovery: about four seconds with the window alive, replies taken in as they come.
    // Returns false, with SocketError() telling why, when no query could be sent.
    bool Search();

    // Handles one datagram that reached port 3040; interfaceIndex is where it came in.
    void UDPRead(const QByteArray &AData, int interfaceIndex = 0);

    QString GetIPAddress(int Index) const;
    QString GetSubnetMask(int Index) const;
    QString GetGateway(int Index) const;
    QString GetMACAddress(int Index) const;
    QString GetName(int Index) const;
    int GetTelnetPort(int Index) const;

    // The system's reason when port 3040 could not be bound or a query could not be sent;
    // empty while all is well.
    QString SocketError() const { return m_socketError; }
    bool IsBound() const;

    // Supplies the list window's selected grid row, which the acknowledgement rule compares.
    void SetSelectedRowSource(std::function<int()> source) { m_selectedRow = std::move(source); }

    QString SearchId;
    std::vector<TReply> Replies;
    int Selected = 0;

signals:
    // The table grew or an entry changed; the list window updates its rows.
    void TableChanged();
    // A datagram of type 0x31 (a configuration acknowledgement) and the selected row at arrival.
    void AcknowledgementReceived(const QByteArray &datagram, int selectedRow);
    // Port 3040 could not be bound, or sending a query failed.
    void SocketFailed(const QString &reason);

private:
    void bindDiscoverySocket();
    void readPendingDatagrams();
    bool sendQuery(const QByteArray &query);
    void storeReply(TReply entry);

    QUdpSocket *UDPServer = nullptr;
    QString m_socketError;
    std::function<int()> m_selectedRow;
};
