#pragma once

#include "ModuleStatus.h"
#include "PortList.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QUrl;
class SerialLink;
class Spinner;
class UpdateCheck;

// The loader's one window: pick a port, connect, pick a file, program, read the result. The
// window only shows state; the serial link and the update check it is handed do the talking.
class LoaderWindow : public QWidget
{
    Q_OBJECT
public:
    using PortSource = std::function<PortList()>;
    using UrlOpener = std::function<void(const QUrl &)>;

    // The link and the check must outlive the window.
    LoaderWindow(SerialLink &link, UpdateCheck &updateCheck, QWidget *parent = nullptr);

    // Where the port list comes from and how a web address is opened; the system's by default.
    void setPortSource(PortSource source);
    void setUrlOpener(UrlOpener opener);

    bool isConnected() const { return m_connected; }
    // The maker's web site, opened by a double click on the banner.
    QString webSite() const;

public slots:
    void refreshPorts();
    void toggleConnection();
    void chooseFile();
    void startProgramming();
    void showModuleInformation();
    void checkForUpdate();
    void exitProgram();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createBanner();
    void createPortGroup();
    void createFileGroups();
    void createFooter();
    void showInitialState();
    void centreOnScreen();
    void paintLogoFrame();
    void reloadPortList();
    void followPortText();
    void followFileText();
    void setInfoText(const QString &text);
    void setNotConnectedCaption();
    void connectPort();
    void disconnectPort();
    bool connectModule();
    void reportOpenFailure(const QString &port);
    void lockForRun();
    void startWindowMove();
    void openUrl(const QUrl &url);

    SerialLink &m_link;
    UpdateCheck &m_updateCheck;
    ModuleInfo m_moduleInfo;
    PortSource m_portSource;
    UrlOpener m_urlOpener;

    QFrame *m_border;
    QWidget *m_bannerWidget;
    QLabel *m_logoLabel;
    QPixmap m_bannerPicture;
    Spinner *m_spinner;
    QGroupBox *m_infoGroup;
    QLabel *m_infoLabel;
    QGroupBox *m_portGroup;
    QComboBox *m_portCombo;
    QPushButton *m_refreshButton;
    QPushButton *m_connectButton;
    QGroupBox *m_fileGroup;
    QLineEdit *m_fileEdit;
    QPushButton *m_browseButton;
    QGroupBox *m_statusGroup;
    QLabel *m_statusLabel;
    QLabel *m_percentLabel;
    QProgressBar *m_progressBar;
    QLabel *m_versionLabel;
    QFrame *m_versionRule;
    QLabel *m_updateLink;
    QLabel *m_infoButton;
    QPushButton *m_startButton;
    QPushButton *m_exitButton;
    QFileDialog *m_fileDialog;

    QString m_chosenFile; // the file last chosen in the open dialog
    bool m_connected = false;
    bool m_shown = false;
    bool m_busyCursor = false;
    bool m_programming = false; // a run is under way
    bool m_closeAfterRun = false; // the window was closed during the run
};
