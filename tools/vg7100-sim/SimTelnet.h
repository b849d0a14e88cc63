#pragma once

#include "SimConfig.h"
#include "TelnetCodec.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QFile;

// What one simulated instrument remembers of its settings.
struct SimInstrumentState
{
    int contrast = 12;
    QByteArray genlock = "INTERNAL";
    int preset = 1;
    QByteArray presetNames[6]
        = {"Colour Bars", "Multiburst", "Pluge", "Ramp", "Crosshatch", "Black"};
    bool localLockout = false;
};

// Orders on what a session does wrong, parsed from the instrument's fault= lines.
struct SimTelnetFaults
{
    QByteArrayList noAnswer; // commands answered with nothing
    QList<QPair<QByteArray, int>> slow; // command, delay in ms
    QList<QPair<QByteArray, int>> split; // command, chunk size
    QByteArrayList drop; // commands at which the connection is closed
    QList<QPair<QByteArray, QByteArray>> answer; // command, the text it is answered with instead
    bool lfCr = false; // answers end with LF CR
    bool promptTrailing = false; // prompts followed by CR LF in the same chunk
    bool lowercasePrompt = false;
    bool refuseLogin = false;
    bool noPasswordPrompt = false;
    bool moduleRefuses = false; // "@AT+++" answered "Not OK"
    bool askTerminalType = true;

    static SimTelnetFaults parse(const QStringList &lines);
};

class SimReceiveLog;

// The Telnet server of one simulated instrument.
class SimTelnetServer : public QObject
{
    Q_OBJECT
public:
    SimTelnetServer(const SimInstrument &instrument, SimReceiveLog *log, QObject *parent = nullptr);
    bool listen(QString &error);
    bool sessionActive() const;
    // Takes new settings; when the address or port changed, listens there instead.
    bool reconfigure(const SimInstrument &instrument, bool takeAddress, QString &error);

    const SimInstrument &instrument() const { return m_instrument; }
    SimInstrumentState state;

private:
    void acceptSession();

    SimInstrument m_instrument;
    SimTelnetFaults m_faults;
    SimReceiveLog *m_log;
    QTcpServer *m_server = nullptr;
    int m_sessions = 0;
};

// Everything the instruments receive, for tests to read back byte for byte.
class SimReceiveLog
{
public:
    explicit SimReceiveLog(const QString &path);
    ~SimReceiveLog();
    void append(const QString &instrument, const QByteArray &bytes);

private:
    std::unique_ptr<QFile> m_file;
};
