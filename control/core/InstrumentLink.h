#pragma once

#include "DiscoveryProtocol.h"
#include "TelnetCodec.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include <cstdint>
#include <memory>

class QUdpSocket;
class QNetworkDatagram;
class QTcpSocket;
class QTimer;

// The control program's link object: discovery of instruments over UDP, the instrument
// table, and the one Telnet session with an instrument.
class InstrumentLink : public QObject
{
    Q_OBJECT
public:
    explicit InstrumentLink(QObject *parent = nullptr);
    ~InstrumentLink() override;

    // Creates (true) or frees (false) the UDP socket and the Telnet members. The table survives.
    void setupComponents(bool create);

    // One discovery: about four seconds with the window alive, replies taken in as they come.
    // Returns false, with SocketError() telling why, when no query could be sent.
    bool search();

    // Handles one datagram that reached port 3040; interfaceIndex is where it came in.
    void udpRead(const QByteArray &datagram, int interfaceIndex = 0);

    QString getIpAddress(int index) const;
    QString getSubnetMask(int index) const;
    QString getGateway(int index) const;
    QString getMacAddress(int index) const;
    QString getName(int index) const;
    int getTelnetPort(int index) const;

    // The system's reason when port 3040 could not be bound or a query could not be sent;
    // empty while all is well.
    QString socketError() const { return m_socketError; }
    bool isBound() const;

    // Supplies the list window's selected grid row, which the acknowledgement rule compares.
    void setSelectedRowSource(std::function<int()> source) { m_selectedRow = std::move(source); }
    bool hasSelectedRowSource() const { return bool(m_selectedRow); }

    // --- Network configuration of one instrument ---

    // Draws a fresh configuration id into ConfigId and returns it.
    quint16 newConfigId();
    // Sends a built request as a limited broadcast on port 3040, out of the interface the
    // instrument at Index answered on. From then on an acknowledgement for ConfigId is awaited.
    // False, with the system's reason, when it could not be sent.
    bool sendConfiguration(int index, const QByteArray &request, QString *error = nullptr);
    // No dialog waits any more: acknowledgements from now on are dropped.
    void endConfigurationWait() { m_configWaiting = false; }
    bool configurationWaiting() const { return m_configWaiting; }
    // Empties the instrument table (after an accepted configuration) and says so.
    void clearReplies();

    // --- The Telnet session with the instrument at Selected ---

    // Sends text exactly as given; with wait, waits for the line-ended answer.
    bool transmit(const QByteArray &text, QByteArray &answer, bool wait);
    bool isConnected();
    // Enters (true) or leaves (false) the module's command mode: 512, 514, 515 or 0.
    int moduleCommandMode(bool enter);
    void clearAnswer();
    bool waitForAnswer();
    void takeAnswer(QByteArray &answer);
    double elapsedMs() const;

    void telnetConnected();
    void telnetDisconnected();
    void telnetDataAvailable(const QByteArray &text);
    void keepAliveTimer();

    // The connect path: host and port from the entry at Selected, LoginDone cleared, the
    // connection opened. False, with the system's reason, when it cannot be opened.
    bool openTelnet(QString *error = nullptr);
    // Waits (at most 1000 passes) for the login to be answered; true once LoginDone is set.
    bool waitForLogin();
    // Closes the connection, telling the instrument.
    void closeTelnet();
    // Sets TxStamp from the counter now.
    void stampTx();
    static int64_t perfCounter();
    // How long (in passes) opening a connection may take before it counts as failed.
    static constexpr int ConnectPasses = 3000;

    QString searchId;
    // The id of the last configuration request built; an acknowledgement must echo it.
    quint16 configId = 0;
    std::vector<InstrumentEntry> replies;
    int selected = 0;

    QTcpSocket *telnet = nullptr;
    QTimer *keepAlive = nullptr;
    int keepAliveTag = 0; // seconds without a transmission
    int64_t perfFrequency = 0;
    int64_t txStamp = 0;
    int64_t rxStamp = 0;
    QByteArray answer;
    bool answerComplete = false;
    bool loginDone = false;

signals:
    // The table grew or an entry changed; the list window updates its rows.
    void tableChanged();
    // A datagram of type 0x31 (a configuration acknowledgement) and the selected row at arrival.
    void acknowledgementReceived(const QByteArray &datagram, int selectedRow);
    // An acknowledgement matched the awaited request for the entry at the selected row.
    void configurationAnswered(int result);
    // Port 3040 could not be bound, or sending a query failed.
    void socketFailed(const QString &reason);
    // A finished debug-log line ("TX: ...", "RX: ... - N mS.").
    void logLine(const QByteArray &line);
    // The session has ended, however it ended; the windows reset themselves.
    void sessionEnded();

private:
    void bindDiscoverySocket();
    void readPendingDatagrams();
    bool sendQuery(const QByteArray &query);
    void storeReply(InstrumentEntry entry);
    void matchAcknowledgement(const QByteArray &datagram, int selectedRow);
    void createTelnet();
    void destroyTelnet();
    void telnetReadyRead();
    void writeLine(const QByteArray &text);
    bool writeRaw(const QByteArray &bytes);
    const InstrumentEntry *selectedEntry() const;

    QUdpSocket *m_udpServer = nullptr;
    QString m_socketError;
    std::function<int()> m_selectedRow;
    std::unique_ptr<TelnetCodec> m_codec;
    bool m_writeFailed = false;
    bool m_sessionOpen = false; // between TelnetConnected and TelnetDisconnected
    bool m_configWaiting = false; // a configuration request was sent and no answer matched yet
};
