#pragma once

#include <QMainWindow>

enum class ConnectOrigin;
enum class ConnectOutcome;
class InstrumentSession;
class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;

// The control program's main window: the instrument's controls, the menu, the status bar. It
// drives the instrument through the session and follows the session's signals.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(InstrumentSession *session, QWidget *parent = nullptr);

    // Told in a message box once the window is up.
    void setStartError(const QString &text) { m_startError = text; }
    void showControls(bool visible);

    // Menu commands.
    void showInstrumentList();
    void disconnectInstrument();
    void showOptions();
    void showAbout();
    void showDebugLog();

    // The controls' commands to the instrument.
    void sendContrast();
    void sendGenlock();
    void recallPreset();
    void toggleLocalLockout();
    void transmitCommand();

signals:
    void instrumentListRequested();
    void optionsRequested();
    void aboutRequested();
    void debugLogRequested();
    // The window is shown for the first time: the settings are loaded now.
    void firstShown();
    // The window closes: the settings are saved now.
    void closing();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QGroupBox *m_contrastGroup = nullptr;
    QSlider *m_contrastSlider = nullptr;
    QGroupBox *m_genlockGroup = nullptr;
    QComboBox *m_genlockCombo = nullptr;
    QGroupBox *m_presetGroup = nullptr;
    QComboBox *m_presetCombo = nullptr;
    QGroupBox *m_localLockoutGroup = nullptr;
    QPushButton *m_lockoutToggleButton = nullptr;
    QGroupBox *m_commandGroup = nullptr;
    QLineEdit *m_commandEdit = nullptr;
    QPushButton *m_transmitButton = nullptr;
    QFrame *m_statusBarFrame = nullptr;
    QLabel *m_statusLabel = nullptr;
    QFrame *m_progressFrame = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QAction *m_instrumentListAction = nullptr;
    QAction *m_disconnectAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_optionsAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_debugAction = nullptr;
    void nameWidgets();
    void buildControls();
    void buildMenu();
    void followSession();
    void layoutStatusBar();
    void setMenusEnabled(bool enabled);
    void readBackStarted();
    void readBackFinished();
    void sessionConnected(const QString &name, ConnectOrigin origin);
    void sessionDisconnected();

    InstrumentSession *m_session;
    bool m_shownOnce = false;
    QString m_startError; // told once the window is up
};
