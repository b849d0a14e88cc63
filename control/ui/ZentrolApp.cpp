/*
 * Assembles the control program. The constructor builds the link, then the session on the link,
 * then the remote-control server on the session, and gathers any start-up errors before it creates
 * and wires the windows. The list options and the remembered login live in this object and are
 * shared by pointer or through the settings calls. Settings load when the main window is first
 * shown and are saved when it closes.
 */
#include "ZentrolApp.h"

#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "InstrumentListModel.h"
#include "InstrumentSession.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "OptionsDialog.h"
#include "RemoteControlServer.h"

#include <QApplication>

ZentrolApp::ZentrolApp()
{
    QApplication::setApplicationName(QStringLiteral("Zentrol"));
    m_link = new InstrumentLink(this);
    m_session = new InstrumentSession(m_link, this);
    m_remote = new RemoteControlServer(m_session, this);
    QString error;
    // A failed remote-control start does not stop construction; its reason is kept for the main
    // window.
    if (!m_remote->start(&error))
        m_startError = error;
    // When both errors exist they are joined with a carriage return, the remote-control reason
    // first; either one alone is kept as it is.
    if (!m_link->socketError().isEmpty())
        m_startError = m_startError.isEmpty() ? m_link->socketError()
                                              : m_startError + "\r" + m_link->socketError();
    m_listModel = new InstrumentListModel(m_link, this);
    // The windows are created only once m_startError is complete, because createWindows hands it
    // to the main window just once.
    createWindows();
    wireWindows();
}

ZentrolApp::~ZentrolApp()
{
    // The secondary windows are children of the main window and go with it; then the link
    // and the remote-control interface.
    delete m_mainWindow;
    // These are deleted in reverse order of creation: the server was built on the session, and the
    // session on the link.
    delete m_remote;
    delete m_session;
    delete m_link;
}

void ZentrolApp::createWindows()
{
    m_mainWindow = new MainWindow(m_session);
    m_mainWindow->setStartError(m_startError);
    m_loginDialog = new LoginDialog(m_mainWindow);
    // The list shares m_listOptions with the options dialog, so a change made there reaches the
    // list without a signal.
    m_instrumentList = new InstrumentListDialog(m_session, m_listModel, &m_listOptions,
                                                m_loginDialog->prompt(), m_mainWindow);
    m_optionsDialog = new OptionsDialog(&m_listOptions, m_mainWindow);
    m_aboutDialog = new AboutDialog(m_mainWindow);
    m_debugLog = new DebugLogWindow(m_mainWindow);
}

void ZentrolApp::wireWindows()
{
    MainWindow *main = m_mainWindow;
    connect(main, &MainWindow::instrumentListRequested, m_instrumentList, [this] {
        m_instrumentList->show();
        m_instrumentList->raise();
        m_instrumentList->activateWindow();
    });
    connect(main, &MainWindow::optionsRequested, m_optionsDialog, &OptionsDialog::exec);
    connect(main, &MainWindow::aboutRequested, m_aboutDialog, &AboutDialog::exec);
    connect(main, &MainWindow::debugLogRequested, m_debugLog, [this] {
        m_debugLog->show();
        m_debugLog->raise();
    });
    // Settings load on the first showing, after every window exists, because loadSettings writes
    // into both the login dialog and the list options.
    connect(main, &MainWindow::firstShown, this, &ZentrolApp::loadSettings);
    connect(main, &MainWindow::closing, this, [this] {
        saveSettings();
        m_debugLog->hide();
    });

    // The link logs raw bytes and the session logs text, so each connection picks the matching
    // addLogLine overload.
    connect(m_link, &InstrumentLink::logLine, m_debugLog,
            qOverload<const QByteArray &>(&DebugLogWindow::addLogLine));
    connect(m_session, &InstrumentSession::logLine, m_debugLog,
            qOverload<const QString &>(&DebugLogWindow::addLogLine));
    // The current info is set once here, because the change signal covers only later changes.
    m_aboutDialog->setInstrumentInfo(m_session->instrumentInfo());
    connect(m_session, &InstrumentSession::instrumentInfoChanged, m_aboutDialog,
            &AboutDialog::setInstrumentInfo);
    // The configuration acknowledgement compares with the row picked in the list.
    m_link->setSelectedRowSource([this] { return m_instrumentList->currentRow(); });
}

void ZentrolApp::loadSettings()
{
    const Settings::MainSettings s = Settings::loadMain(m_rememberedLogin);
    m_mainWindow->move(s.left, s.top);
    m_listOptions.extendedInfo = s.extendedInfo;
    m_listOptions.readOnly = s.readOnly;
    m_loginDialog->setRemembered(s.login);
}

void ZentrolApp::saveSettings()
{
    Settings::MainSettings s;
    // The frame's position, as move() takes it back at the next start.
    s.left = m_mainWindow->x();
    s.top = m_mainWindow->y();
    s.extendedInfo = m_listOptions.extendedInfo;
    s.readOnly = m_listOptions.readOnly;
    s.login = m_loginDialog->remembered();
    Settings::saveMain(m_rememberedLogin, s);
}
