#include "LoaderWindow.h"

#include "Artwork.h"
#include "FirmwareInstall.h"
#include "MessageBox.h"
#include "ModuleInfo.h"
#include "PortList.h"
#include "ProgramVersion.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSignalBlocker>
#include <QWindow>

namespace {

const QString Caption = QStringLiteral("VG2218 Firmware Loader");
const QString MessageTitle = QStringLiteral("VG2218 Software Loader");
constexpr int FormWidth = 543;
constexpr int FormHeight = 409;

template<typename T> T *place(QWidget *parent, int x, int y, int w, int h)
{
    T *widget = new T(parent);
    widget->setGeometry(x, y, w, h);
    return widget;
}

QGroupBox *group(QWidget *parent, const QString &title, int y, int height)
{
    QGroupBox *g = place<QGroupBox>(parent, 72, y, 393, height);
    g->setTitle(title);
    return g;
}

QPushButton *button(QWidget *parent, const QString &text, QRect r)
{
    QPushButton *b = place<QPushButton>(parent, r.x(), r.y(), r.width(), r.height());
    b->setText(text);
    return b;
}

} // namespace

LoaderWindow::LoaderWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , listPorts(&LoaderWindow::systemPorts)
    , openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    // Borderless; the desktop's compositor adds its drop shadow where it draws one.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(FormWidth, FormHeight);
    shpBorder = place<QFrame>(this, 0, 0, FormWidth, FormHeight);
    shpBorder->setFrameShape(QFrame::Box);
    shpBorder->setAutoFillBackground(true);
    shpBorder->setBackgroundRole(QPalette::Button);
    createBanner();
    createPortGroup();
    createFileGroups();
    createFooter();
    tmrSpin.setInterval(150);
    connect(&tmrSpin, &QTimer::timeout, this, &LoaderWindow::tmrSpinTimer);
    openDialog = new QFileDialog(this);
    openDialog->setOption(QFileDialog::DontUseNativeDialog);
    openDialog->setFileMode(QFileDialog::ExistingFile);
    http.openUrl = [this](const QUrl &url) { openUrl(url); };
    setNotConnectedCaption();
}

void LoaderWindow::createBanner()
{
    pnlBanner = place<QWidget>(this, 0, 0, 530, Artwork::BannerHeight);
    imgLogo = place<QLabel>(pnlBanner, 0, 0, 530, Artwork::BannerHeight);
    imgLogo->setCursor(Qt::SizeAllCursor);
    imgLogo->setToolTip(QStringLiteral("Double click to go to Orvenne web site."));
    imgLogo->installEventFilter(this);
    imgNormal = Artwork::bannerPicture();
    for (int i = 0; i < Artwork::SpinFrames; ++i) {
        QLabel *frame = place<QLabel>(pnlBanner, 0, 0, Artwork::SpinWidth, Artwork::BannerHeight);
        frame->setPixmap(Artwork::spinnerFrame(i + 1));
        frame->setCursor(Qt::SizeAllCursor);
        frame->setVisible(i == 0);
        frame->installEventFilter(this);
        imgSpin[i] = frame;
    }
    groupBox1 = group(this, QStringLiteral("Information."), 112, 49);
    lblInfo = place<QLabel>(groupBox1, 8, 16, 377, 28);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void LoaderWindow::createPortGroup()
{
    grpPort = group(this, QStringLiteral("Select Serial Port."), 168, 49);
    cbCPPort = place<QComboBox>(grpPort, 8, 18, 113, 21);
    // Editable, so that a port the system does not list (a pseudo-terminal, a by-id name) can
    // be typed.
    cbCPPort->setEditable(true);
    cbCPPort->setInsertPolicy(QComboBox::NoInsert);
    connect(cbCPPort, &QComboBox::editTextChanged, this, &LoaderWindow::cbCPPortChange);
    btnRefresh = button(grpPort, QStringLiteral("Refresh Ports"), {128, 18, 81, 21});
    connect(btnRefresh, &QPushButton::clicked, this, &LoaderWindow::btnRefreshClick);
    btnOpen = button(grpPort, QStringLiteral("Connect"), {304, 18, 81, 21});
    btnOpen->setEnabled(false);
    connect(btnOpen, &QPushButton::clicked, this, &LoaderWindow::btnOpenClick);
}

void LoaderWindow::createFileGroups()
{
    grpFile = group(this, QStringLiteral("Select File."), 224, 49);
    grpFile->hide();
    editFilename = place<QLineEdit>(grpFile, 8, 18, 345, 21);
    connect(editFilename, &QLineEdit::textChanged, this, &LoaderWindow::editFilenameChange);
    btnFileName = button(grpFile, QStringLiteral(". . ."), {360, 18, 27, 21});
    connect(btnFileName, &QPushButton::clicked, this, &LoaderWindow::btnFileNameClick);
    grpStatus = group(this, QStringLiteral("Status."), 280, 65);
    grpStatus->hide();
    pnlStatus = place<QLabel>(grpStatus, 8, 16, 345, 17);
    pnlStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnlPercent = place<QLabel>(grpStatus, 352, 16, 33, 17);
    pnlPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressBar = place<QProgressBar>(grpStatus, 8, 40, 377, 17);
    // A range of 0 to 0 would show Qt's busy animation; an empty bar is what is meant.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
}

void LoaderWindow::createFooter()
{
    lblVer = place<QLabel>(this, 8, 353, 120, 14);
    lblVer->setText(QStringLiteral("Version 0.00"));
    lblVer->setForegroundRole(QPalette::PlaceholderText);
    bvlVer = place<QFrame>(this, 80, 360, 100, 2);
    bvlVer->setFrameShape(QFrame::HLine);
    bvlVer->setFrameShadow(QFrame::Sunken);
    lblCheckUpdate = place<QLabel>(this, 24, 380, 140, 14);
    lblCheckUpdate->setText(QStringLiteral("Check for updates..."));
    lblCheckUpdate->setStyleSheet(
        QStringLiteral("QLabel { color: navy; font-weight: bold; text-decoration: underline; }"
                       "QLabel:disabled { color: gray; }"));
    lblCheckUpdate->setCursor(Qt::PointingHandCursor);
    lblCheckUpdate->installEventFilter(this);
    imgInfo = place<QLabel>(this, 294, 369, 32, 32);
    imgInfo->setPixmap(Artwork::infoIcon());
    imgInfo->setCursor(Qt::PointingHandCursor);
    imgInfo->setToolTip(QStringLiteral("VG2218 Information"));
    imgInfo->hide();
    imgInfo->installEventFilter(this);
    btnNext = button(this, QStringLiteral("Start"), {335, 373, 81, 25});
    btnNext->setEnabled(false);
    connect(btnNext, &QPushButton::clicked, this, &LoaderWindow::btnNextClick);
    btnExit = button(this, QStringLiteral("Exit"), {432, 373, 81, 25});
    connect(btnExit, &QPushButton::clicked, this, &LoaderWindow::btnExitClick);
}

void LoaderWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void LoaderWindow::formShow()
{
    setNotConnectedCaption();
    setInfo(
        QStringLiteral("VG2218 Firmware Loader.\rPlease select a serial port and press connect."));
    setFixedWidth(FormWidth);
    pnlBanner->setGeometry(0, 0, width(), Artwork::BannerHeight);
    pnlBanner->setAttribute(Qt::WA_OpaquePaintEvent);
    imgLogo->setGeometry(0, 0, pnlBanner->width(), Artwork::BannerHeight);
    paintLogoFrame();
    refreshPortList();
    lblVer->setText(QStringLiteral("Version ")
                    + formatFileVersion(QCoreApplication::applicationFilePath(),
                                        QStringLiteral("%d.%d.%d.%d")));
    lblVer->adjustSize();
    const int left = lblVer->x() + lblVer->width() + 5;
    bvlVer->setGeometry(left, 360, width() - left - 1, 2);
    cbCPPort->setFocus();
}

// A one-pixel frame along the top and right edges of the banner.
void LoaderWindow::paintLogoFrame()
{
    QPixmap picture = imgNormal.copy(0, 0, imgLogo->width(), imgLogo->height());
    QPainter p(&picture);
    p.setPen(Qt::black);
    const int w = picture.width();
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(w - 1, 0, w - 1, picture.height());
    p.end();
    imgLogo->setPixmap(picture);
}

void LoaderWindow::setInfo(const QString &text)
{
    lblInfo->setText(MessageBox::displayText(text));
}

void LoaderWindow::setNotConnectedCaption()
{
    setWindowTitle(Caption + QStringLiteral(" - Not Connected"));
}

LoaderWindow::PortList LoaderWindow::systemPorts()
{
    PortList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        QString description = info.description();
        if (!info.manufacturer().isEmpty() && !description.contains(info.manufacturer()))
            description += QStringLiteral(" (") + info.manufacturer() + QLatin1Char(')');
        ports.append({info.systemLocation(), description});
    }
    return ports;
}

void LoaderWindow::refreshPortList()
{
    btnRefresh->setEnabled(false);
    const PortList ports = listPorts ? listPorts() : PortList();
    QStringList names;
    QHash<QString, QString> descriptions;
    for (const auto &[name, description] : ports) {
        names << name;
        descriptions.insert(name, description);
    }
    // A refresh is no choice of the user's: what was typed stays, and Connect keeps its state.
    const QSignalBlocker block(cbCPPort);
    const QString typed = cbCPPort->currentText();
    cbCPPort->clear();
    for (const QString &name : sortPortNames(names)) {
        cbCPPort->addItem(name);
        cbCPPort->setItemData(cbCPPort->count() - 1, descriptions.value(name), Qt::ToolTipRole);
    }
    cbCPPort->setCurrentIndex(-1);
    cbCPPort->setEditText(typed);
    btnRefresh->setEnabled(true);
}

void LoaderWindow::btnRefreshClick()
{
    refreshPortList();
    cbCPPort->setFocus();
}

void LoaderWindow::cbCPPortChange()
{
    const int index = cbCPPort->findText(cbCPPort->currentText());
    cbCPPort->setToolTip(index < 0 ? QString()
                                   : cbCPPort->itemData(index, Qt::ToolTipRole).toString());
    btnOpen->setEnabled(!cbCPPort->currentText().trimmed().isEmpty());
}

void LoaderWindow::startSpin()
{
    // A stop still pending from the last action must not end this one's animation early.
    stopSpin = false;
    tmrSpin.start();
}

void LoaderWindow::btnOpenClick()
{
    startSpin();
    btnOpen->setEnabled(false);
    // Decided by the window's state, not the port's: a port the system took away is closed,
    // but the window still shows a connection that the user must be able to end.
    if (m_isConnected)
        disconnectPort();
    else
        connectPort();
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    stopSpin = true;
    btnOpen->setEnabled(true);
}

void LoaderWindow::disconnectPort()
{
    cp.close();
    m_isConnected = false;
    setNotConnectedCaption();
    btnOpen->setText(QStringLiteral("Connect"));
    grpFile->hide();
    grpStatus->hide();
    imgInfo->hide();
    cbCPPort->setEnabled(true);
    btnRefresh->setEnabled(true);
}

void LoaderWindow::connectPort()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_busyCursor = true;
    cbCPPort->setEnabled(false);
    btnRefresh->setEnabled(false);
    const QString port = cbCPPort->currentText().trimmed();
    if (!cp.open(port)) {
        portOpenFailed(port);
    } else if (connectModule() == ATMODE_OK) {
        m_isConnected = true;
        btnOpen->setText(QStringLiteral("Disconnect"));
        grpFile->show();
        grpStatus->show();
        grpFile->setEnabled(true);
        grpStatus->setEnabled(true);
        return;
    } else {
        cp.close();
        MessageBox::show(MessageBox::Kind::Warning, MessageTitle,
                         QStringLiteral("No responce from VG2218.\r\rPlease check the connection "
                                        "and restart the VG7100.\rPlease reconnect within 15 "
                                        "seconds after the VG7100 is restarted."));
        btnOpen->setText(QStringLiteral("Connect"));
    }
    cbCPPort->setEnabled(true);
    btnRefresh->setEnabled(true);
}

void LoaderWindow::portOpenFailed(const QString &port)
{
    const bool denied = portPermissionDenied(port);
    MessageBox::show(
        MessageBox::Kind::Warning, MessageTitle,
        openFailureText(cp.lastOpenError(), denied, denied ? portGroup(port) : QString()));
}

int LoaderWindow::connectModule()
{
    const int result = cp.moduleCommandMode(true);
    if (result != ATMODE_OK)
        return result;
    // The query reports its own failures by leaving the button hidden; connecting goes on.
    imgInfo->setVisible(readModuleStatus(cp, info));
    setInfo(QStringLiteral("Connected using %1.\rSelect a file and press start to update the "
                           "firmware.")
                .arg(QString::fromLatin1(info.bootloaderString)));
    setWindowTitle(Caption + QStringLiteral(" - Connected on ")
                   + cbCPPort->currentText().trimmed());
    return result;
}

// One turn is 14 ticks: frames 2 to 7 once each, then the rest frame. A stop takes effect only
// on the rest frame, so the animation always ends there.
void LoaderWindow::tmrSpinTimer()
{
    if (++tmrSpinTag == 15)
        tmrSpinTag = 1;
    const int frame = tmrSpinTag >= 2 && tmrSpinTag <= 7 ? tmrSpinTag : 1;
    for (int i = 0; i < Artwork::SpinFrames; ++i)
        imgSpin[i]->setVisible(i + 1 == frame);
    if (frame == 1 && stopSpin) {
        stopSpin = false;
        tmrSpin.stop();
    }
}

void LoaderWindow::btnExitClick()
{
    close();
}

void LoaderWindow::btnFileNameClick()
{
    openDialog->setNameFilters(
        {QStringLiteral("Intel HEX-Files (*.HEX *.hex)"), QStringLiteral("All Files (*)")});
    if (openDialog->exec() != QDialog::Accepted || openDialog->selectedFiles().isEmpty())
        return;
    m_chosenFile = openDialog->selectedFiles().constFirst();
    if (QFileInfo(m_chosenFile).isFile())
        editFilename->setText(m_chosenFile);
    // Choosing the same file again changes no text, and Start must still follow the choice.
    editFilenameChange();
}

void LoaderWindow::editFilenameChange()
{
    btnNext->setEnabled(!m_chosenFile.isEmpty() && QFileInfo(m_chosenFile).isFile());
}

void LoaderWindow::lockForRun()
{
    for (QWidget *w : {static_cast<QWidget *>(btnFileName), static_cast<QWidget *>(btnNext),
                       static_cast<QWidget *>(grpFile), static_cast<QWidget *>(grpPort),
                       static_cast<QWidget *>(grpStatus), static_cast<QWidget *>(progressBar),
                       static_cast<QWidget *>(pnlStatus), static_cast<QWidget *>(pnlPercent),
                       static_cast<QWidget *>(editFilename)})
        w->setEnabled(false);
    imgInfo->hide();
    btnOpen->setEnabled(false);
}

void LoaderWindow::btnNextClick()
{
    lockForRun();
    InstallViews views;
    views.statusPanel = [this](const QString &text) { pnlStatus->setText(text); };
    views.percentPanel = [this](const QString &text) { pnlPercent->setText(text); };
    views.progressBar = [this](int position, int maximum) {
        progressBar->setRange(0, qMax(maximum, 1));
        progressBar->setValue(position);
    };
    views.startSpin = [this] { startSpin(); };
    views.stopSpin = [this] { stopSpin = true; };
    installAndReport(cp, editFilename->text(), views);
    m_isConnected = false;
    btnOpen->setText(QStringLiteral("Connect"));
}

void LoaderWindow::imgInfoClick()
{
    MessageBox::show(MessageBox::Kind::Information, MessageTitle, moduleInfoText(info));
}

void LoaderWindow::imgLogoMouseDown()
{
    // The window system moves the borderless window for as long as the button is held.
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void LoaderWindow::imgLogoDblClick()
{
    if (openUrl)
        openUrl(QUrl(webSite()));
}

QString LoaderWindow::webSite() const
{
    return QStringLiteral("http://") + http.endpoint.webHost + QLatin1Char('/');
}

void LoaderWindow::lblCheckUpdateClick()
{
    // The requests wait with the window alive; a second click must not start a nested check.
    lblCheckUpdate->setEnabled(false);
    http.run(lblVer->text());
    lblCheckUpdate->setEnabled(true);
}

bool LoaderWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool banner
        = watched == imgLogo || std::find(imgSpin.begin(), imgSpin.end(), watched) != imgSpin.end();
    if (banner && event->type() == QEvent::MouseButtonPress) {
        imgLogoMouseDown();
        return true;
    }
    if (banner && event->type() == QEvent::MouseButtonDblClick) {
        imgLogoDblClick();
        return true;
    }
    if ((watched == lblCheckUpdate || watched == imgInfo)
        && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *label = static_cast<QWidget *>(watched);
        if (mouse->button() != Qt::LeftButton
            || !label->rect().contains(mouse->position().toPoint()))
            return false;
        if (watched == lblCheckUpdate)
            lblCheckUpdateClick();
        else
            imgInfoClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
