#pragma once

#include "ModuleStatus.h"
#include "SerialLink.h"
#include "UpdateCheck.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>

class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The loader's one window: pick a port, connect, pick a file, program, read the result. The
// window only shows state; the serial link and the update check do the talking.
class LoaderWindow : public QWidget
{
    Q_OBJECT
public:
    // A port's system path and its description (the USB adapter, for instance).
    using PortList = QList<std::pair<QString, QString>>;

    explicit LoaderWindow(QWidget *parent = nullptr);

    // Controls, named as on the form.
    QFrame *shpBorder;
    QWidget *pnlBanner;
    QLabel *imgLogo;
    std::array<QLabel *, 7> imgSpin;
    QPixmap imgNormal;
    QGroupBox *groupBox1;
    QLabel *lblInfo;
    QGroupBox *grpPort;
    QComboBox *cbCPPort;
    QPushButton *btnRefresh;
    QPushButton *btnOpen;
    QGroupBox *grpFile;
    QLineEdit *editFilename;
    QPushButton *btnFileName;
    QGroupBox *grpStatus;
    QLabel *pnlStatus;
    QLabel *pnlPercent;
    QProgressBar *progressBar;
    QLabel *lblVer;
    QFrame *bvlVer;
    QLabel *lblCheckUpdate;
    QLabel *imgInfo;
    QPushButton *btnNext;
    QPushButton *btnExit;
    QTimer tmrSpin;
    int tmrSpinTag = 1;
    bool stopSpin = false;
    QFileDialog *openDialog;

    SerialLink cp;
    UpdateCheck http;
    ModuleInfo info;

    // Where the port list comes from and how a web address is opened; the system's by default.
    std::function<PortList()> listPorts;
    std::function<void(const QUrl &)> openUrl;

    void formShow();
    void btnRefreshClick();
    void cbCPPortChange();
    void btnOpenClick();
    void tmrSpinTimer();
    void btnExitClick();
    void btnFileNameClick();
    void editFilenameChange();
    void btnNextClick();
    void imgInfoClick();
    void imgLogoMouseDown();
    void imgLogoDblClick();
    void lblCheckUpdateClick();

    int connectModule();
    void refreshPortList();

    bool connected() const { return m_isConnected; }
    QString webSite() const;
    static PortList systemPorts();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createBanner();
    void createPortGroup();
    void createFileGroups();
    void createFooter();
    void paintLogoFrame();
    void setInfo(const QString &text);
    void setNotConnectedCaption();
    void startSpin();
    void connectPort();
    void disconnectPort();
    void portOpenFailed(const QString &port);
    void lockForRun();

    QString m_chosenFile; // the file last chosen in the open dialog
    bool m_isConnected = false;
    bool m_shown = false;
    bool m_busyCursor = false;
};
