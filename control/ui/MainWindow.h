#pragma once

#include "InstrumentInfo.h"

#include <QMainWindow>

class InstrumentLink;
class RemoteControlServer;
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

// The control program's main window: the instrument's controls, the menu, the status bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    InstrumentLink *netFinder = nullptr;
    InstrumentInfo instrumentInfo;
    RemoteControlServer *cmdLineWnd = nullptr; // the remote-control interface
    QByteArray cmdLineAnswer; // the answer kept for the remote ATOM command
    bool extendedInfo = true;
    bool readOnly = false;

    void showControls(bool visible);
    static bool parseIdentity(const QByteArray &s, InstrumentInfo &r);
    static bool parseModuleStatus(const QByteArray &s, InstrumentInfo &r);
    static int indexOfText(const QByteArray &text, const QList<QByteArray> &list);
    static QByteArray keepChars(const QByteArray &text, const QByteArray &set);
    // The program's own version, formatted with "%d.%d.%d.%d" or "%d.%d"; empty without one.
    static QString getFmtFileVersion(const QString &format);

    void loadSettings();
    void saveSettings();

    // Menu and control handlers.
    void mnuNetFinderClick();
    void mnuDisconnectClick();
    void mnuExitClick();
    void mnuOptionsClick();
    void mnuAboutClick();
    void mnuDebugClick();
    void trackLCDChange();
    void cboGenlockChange();
    void cboPresetChange();
    void button1Click();
    void btnSendClick();

    // Controls other windows reach.
    QGroupBox *grpLCD = nullptr;
    QSlider *trackLCD = nullptr;
    QGroupBox *grpGenlock = nullptr;
    QComboBox *cboGenlock = nullptr;
    QGroupBox *grpPreset = nullptr;
    QComboBox *cboPreset = nullptr;
    QGroupBox *grpLocalLockout = nullptr;
    QPushButton *button1 = nullptr;
    QGroupBox *grpCommand = nullptr;
    QLineEdit *editCMD = nullptr;
    QPushButton *btnSend = nullptr;
    QFrame *pnlStatus = nullptr;
    QLabel *pnlFile = nullptr;
    QFrame *pnlProgress = nullptr;
    QProgressBar *progressMain = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuTools = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuNetFinder = nullptr;
    QAction *mnuDisconnect = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuOptions = nullptr;
    QAction *mnuAbout = nullptr;
    QAction *mnuDebug = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void formCanResize();
    bool m_shownOnce = false;
    QString m_startError; // told once the window is up
};

// The one main window, reached by the other windows.
extern MainWindow *frmMain;
