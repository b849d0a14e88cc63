#pragma once

#include "InstrumentInfo.h"

#include <QObject>
#include <QString>

class InstrumentLink;

// Who asked for a connection: the user in the instrument list, or a script through the remote
// control. The two differ only in what they are told and in the wake-up sent after the login.
enum class ConnectOrigin { User, Script };

enum class ConnectOutcome {
    Connected,
    AlreadyConnected,
    // The selected row is not (or no longer) in the table.
    NoInstrument,
    // The connection could not be opened.
    OpenFailed,
    // The instrument closed the line at the login.
    LoginRefused,
    // The line dropped during the read-back.
    Lost,
};

// The sequence that uses the link on behalf of the user or a script: select, connect, login,
// the read-back of the instrument's state, disconnect, and the reset after a drop. The windows
// and the remote control both call it; the windows follow it through its signals.
class InstrumentSession : public QObject
{
    Q_OBJECT
public:
    explicit InstrumentSession(InstrumentLink *link, QObject *parent = nullptr);

    InstrumentLink *link() const { return m_link; }
    // What the last read-back found; "Unknown." until then.
    const InstrumentInfo &instrumentInfo() const { return m_info; }

    // The user starts a connect: logged, and told on the status panel.
    void beginUserConnect();
    // The user's connect ended before it began (the login dialog was cancelled).
    void abandonUserConnect();
    // The user's connect to the selected entry with the given login: the read-back, the
    // messages, the status panel cleared at the end.
    ConnectOutcome connectSelected(const QByteArray &user, const QByteArray &password);
    // A script's connect: a fresh search, then a connect to the instrument listed at address.
    // NoInstrument when no listed instrument has that address.
    ConnectOutcome connectToAddress(const QString &address, const QByteArray &user,
                                    const QByteArray &password);
    // Closes the connection. The user's disconnect is logged and resets the link as well.
    void disconnectByUser();
    void disconnectByScript();
    // Back to the disconnected program, whatever the line's state.
    void endSession();
    // Reads the logged-in instrument's state back: identity, contrast, genlock, presets and
    // the module's status, in a fixed sequence of ReadBackSteps steps.
    void readBack();

    // The read-back's fixed number of steps.
    static constexpr int ReadBackSteps = 17;

signals:
    // A connect began: the status panel tells it, a script's connect disables the main window.
    void connectStarted(ConnectOrigin origin);
    // A connect is over, however it went.
    void connectFinished(ConnectOutcome outcome, ConnectOrigin origin);
    // The login was answered; connected tells whether the line is still up.
    void loginAnswered(bool connected);
    void readBackStarted();
    // One more step of the read-back is done (1 to ReadBackSteps).
    void readBackStep(int step);
    // The read-back is over; menus and the progress bar are back to rest.
    void readBackFinished();
    void contrastRead(int value);
    // Index into the genlock sources, -1 when the answer names none.
    void genlockRead(int index);
    void presetsCleared();
    void presetNameRead(const QString &item);
    // Index of the current preset among the names read, -1 for none.
    void currentPresetRead(int index);
    void instrumentInfoChanged(const InstrumentInfo &info);
    // Logged in and read back: the name of the instrument.
    void connected(const QString &name, ConnectOrigin origin);
    // Back to the disconnected program.
    void disconnected();
    // The status panel's text ("" to clear it).
    void statusText(const QString &text);
    // A line for the debug log.
    void logLine(const QString &line);

private:
    ConnectOutcome attemptConnect(const QByteArray &user, const QByteArray &password,
                                  ConnectOrigin origin);
    ConnectOutcome openAndLogin(ConnectOrigin origin);
    bool ask(const QByteArray &command, QByteArray &answer);
    void askContrast();

    InstrumentLink *m_link;
    InstrumentInfo m_info;
    int m_step = 0;
};
