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
    // Frees and creates them again, as after a reset of the connection.
    void resetComponents();

    // One discovery: about four seconds with the window alive, replies taken in as they come.
    // Returns false, with socketError() telling why, when no query could be sent.
    bool search();

    // Handles one datagram that reached port 3040; interfaceIndex is where it came in.
    void udpRead(const QByteArray &datagram, int interfaceIndex = 0);

    // --- The instrument table ---

    const std::vector<InstrumentEntry> &entries() const { return m_entries; }
    int entryCount() const { return static_cast<int>(m_entries.size()); }
    bool hasEntry(int row) const { return row >= 0 && row < entryCount(); }
    // Puts entries into the table as a search would have found them.
    void loadEntries(std::vector<InstrumentEntry> entries)
    {
        m_entries = std::move(entries);
        emit tableChanged();
    }
    // The id the last search sent; a reply must echo it.
    QString searchId() const { return m_searchId; }
    // Replies are accepted for this id from now on, as if a search had sent it.
    void expectSearchId(const QString &id) { m_searchId = id; }

    // The instrument the session is about: the Telnet connection goes to it and the login
    // prompts are answered with its login.
    int selected() const { return m_selected; }
    void select(int row) { m_selected = row; }
    const InstrumentEntry *selectedEntry() const;
    // The login an entry answers the prompts with; each is cut to what the instrument keeps.
    void setLogin(int row, const QByteArray &user, const QByteArray &password);
    // The state shown for an entry: 2 while we are connected to it, 1 after.
    void setState(int row, uint8_t state);

    QString ipAddress(int row) const;
    QString subnetMask(int row) const;
    QString gateway(int row) const;
    QString macAddress(int row) const;
    QString name(int row) const;
    int telnetPort(int row) const;

    // The system's reason when port 3040 could not be bound or a query could not be sent;
    // empty while all is well.
    QString socketError() const { return m_socketError; }
    bool isBound() const;

    // Supplies the list's selected row, which the acknowledgement rule compares.
    void setSelectedRowSource(std::function<int()> source) { m_selectedRow = std::move(source); }
    bool hasSelectedRowSource() const { return bool(m_selectedRow); }

    // --- Network configuration of one instrument ---

    // Draws a fresh configuration id and returns it.
    quint16 newConfigId();
    // The id of the last configuration request built; an acknowledgement must echo it.
    quint16 configId() const { return m_configId; }
    void setConfigId(quint16 id) { m_configId = id; }
    // Sends a built request as a limited broadcast on port 3040, out of the interface the
    // instrument at row answered on. From then on an acknowledgement for configId() is awaited.
    // False, with the system's reason, when it could not be sent.
    bool sendConfiguration(int row, const QByteArray &request, QString *error = nullptr);
    // No dialog waits any more: acknowledgements from now on are dropped.
    void endConfigurationWait() { m_configWaiting = false; }
    bool configurationWaiting() const { return m_configWaiting; }
    // Empties the instrument table (after an accepted configuration) and says so.
    void clearEntries();

    // --- The Telnet session with the selected instrument ---

    // Sends text exactly as given; with wait, waits for the line-ended answer.
    bool transmit(const QByteArray &text, QByteArray &answer, bool wait);
    bool isConnected();
    // Enters (true) or leaves (false) the module's command mode.
    ModuleModeResult moduleCommandMode(bool enter);
    void clearAnswer();
    bool waitForAnswer();
    void takeAnswer(QByteArray &answer);
    // What has been collected of the answer so far.
    QByteArray pendingAnswer() const { return m_answer; }
    double elapsedMs() const;

    // The connect path: host and port from the selected entry, the login cleared, the
    // connection opened. False, with the system's reason, when it cannot be opened.
    bool openTelnet(QString *error = nullptr);
    // Waits (at most 1000 passes) for the login to be answered; true once it is done.
    bool waitForLogin();
    bool loginDone() const { return m_loginDone; }
    // From now on everything that arrives counts as answer text, login prompt or not.
    void markLoginDone() { m_loginDone = true; }
    // Closes the connection, telling the instrument.
    void closeTelnet();
    // Nagle's algorithm off (true) or on (false, as the instruments have always been driven).
    void setLowDelay(bool on);

    // Stamps the transmission time from the counter now.
    void stampTx();
    static int64_t perfCounter();
    int64_t lastReceiveStamp() const { return m_rxStamp; }
    // Sets both stamps, for checking the round-trip figure.
    void setStamps(int64_t tx, int64_t rx)
    {
        m_txStamp = tx;
        m_rxStamp = rx;
    }
    // How long (in passes) opening a connection may take before it counts as failed.
    static constexpr int ConnectPasses = 3000;

    // One second of the keep-alive timer: after a minute without a transmission, a lone CR.
    void keepAliveTick();
    bool keepAliveRunning() const;

signals:
    // The table grew or an entry changed; the list updates its rows.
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
    void telnetConnected();
    void telnetDisconnected();
    void telnetReadyRead();
    void telnetDataAvailable(const QByteArray &text);
    void writeLine(const QByteArray &text);
    bool writeRaw(const QByteArray &bytes);

    QUdpSocket *m_udpServer = nullptr;
    QString m_socketError;
    QString m_searchId;
    quint16 m_configId = 0;
    std::vector<InstrumentEntry> m_entries;
    int m_selected = 0;
    std::function<int()> m_selectedRow;

    QTcpSocket *m_telnet = nullptr;
    QTimer *m_keepAlive = nullptr;
    int m_idleSeconds = 0; // seconds without a transmission
    int64_t m_perfFrequency = 0;
    int64_t m_txStamp = 0;
    int64_t m_rxStamp = 0;
    QByteArray m_answer;
    bool m_answerComplete = false;
    bool m_loginDone = false;
    std::unique_ptr<TelnetCodec> m_codec;
    bool m_writeFailed = false;
    bool m_sessionOpen = false; // between telnetConnected and telnetDisconnected
    bool m_configWaiting = false; // a configuration request was sent and no answer matched yet
};
