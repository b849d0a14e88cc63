#pragma once

#include "ListOptions.h"
#include "Settings.h"

#include <QObject>

class AboutDialog;
class DebugLogWindow;
class InstrumentLink;
class InstrumentListDialog;
class InstrumentListModel;
class InstrumentSession;
class LoginDialog;
class MainWindow;
class OptionsDialog;
class RemoteControlServer;

// The control program put together: the link, the session, the remote control, the settings
// and the windows, each window handed what it uses and wired to the others through signals.
class ZentrolApp : public QObject
{
    Q_OBJECT
public:
    ZentrolApp();
    ~ZentrolApp() override;

    InstrumentLink *link() const { return m_link; }
    InstrumentSession *session() const { return m_session; }
    RemoteControlServer *remoteControl() const { return m_remote; }
    ListOptions &listOptions() { return m_listOptions; }

    MainWindow *mainWindow() const { return m_mainWindow; }
    InstrumentListDialog *instrumentList() const { return m_instrumentList; }
    LoginDialog *loginDialog() const { return m_loginDialog; }
    OptionsDialog *optionsDialog() const { return m_optionsDialog; }
    AboutDialog *aboutDialog() const { return m_aboutDialog; }
    DebugLogWindow *debugLog() const { return m_debugLog; }

    // The main window's place, the list options and the remembered login.
    void loadSettings();
    void saveSettings();

private:
    void createWindows();
    void wireWindows();

    InstrumentLink *m_link = nullptr;
    InstrumentSession *m_session = nullptr;
    RemoteControlServer *m_remote = nullptr;
    InstrumentListModel *m_listModel = nullptr;
    ListOptions m_listOptions;
    // One for the whole run, so that a missing credential store is reported only once.
    Settings::RememberedLogin m_rememberedLogin;
    QString m_startError;

    MainWindow *m_mainWindow = nullptr;
    LoginDialog *m_loginDialog = nullptr;
    InstrumentListDialog *m_instrumentList = nullptr;
    OptionsDialog *m_optionsDialog = nullptr;
    AboutDialog *m_aboutDialog = nullptr;
    DebugLogWindow *m_debugLog = nullptr;
};
