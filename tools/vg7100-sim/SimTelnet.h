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
    int Contrast = 12;
    QByteArray Genlock = "INTERNAL";
    int Preset = 1;
    QByteArray PresetNames[6] = {"Colour Bars", "Multiburst", "Pluge", "Ramp", "Crosshatch",
                                 "Black"};
    bool LocalLockout = false;
};

// Orders on what a session does wrong, parsed from the instrument's fault= lines.
struct SimTelnetFaults
{
    QByteArrayList NoAnswer;            // commands answered with nothing
    QList<QPair<QByteArray, int>> Slow; // command, delay in ms
    QList<QPair<QByteArray, int>> Split; // command, chunk size
    QByteArrayList Drop;                // commands at which the connection is closed
    bool LfCr = false;                  // answers end with LF CR
    bool PromptTrailing = false;        // prompts followed by CR LF in the same chunk
    bool LowercasePrompt = false;
    bool RefuseLogin = false;
    bool NoPasswordPrompt = false;
    bool ModuleRefuses = false;         // "@AT+++" answered "Not OK"
    bool AskTerminalType = true;

    static SimTelnetFaults Parse(const QStringList &lines);
};

class SimReceiveLog;

// The Telnet server of one simulated instrument.
class SimTelnetServer : public QObject
{
    Q_OBJECT
public:
    SimTelnetServer(const SimInstrument &instrument, SimReceiveLog *log, QObject *parent = nullptr);
    bool Listen(QString &error);
    bool SessionActive() const;
    // Takes new settings; when the address or port changed, listens there instead.
    bool Reconfigure(const SimInstrument &instrument, bool takeAddress, QString &error);

    const SimInstrument &Instrument() const { return m_instrument; }
    SimInstrumentState State;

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
    void Append(const QString &instrument, const QByteArray &bytes);

private:
    std::unique_ptr<QFile> m_file;
};
