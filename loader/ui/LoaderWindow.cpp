#include "LoaderWindow.h"

#include "Artwork.h"
#include "FirmwareInstall.h"
#include "MessageBox.h"
#include "ModuleInfo.h"
#include "ProgramVersion.h"
#include "SerialLink.h"
#include "Spinner.h"
#include "UpdateCheck.h"

#include <QApplication>
#include <QCloseEvent>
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
#include <QScreen>
#include <QSignalBlocker>
#include <QWindow>
#include <algorithm>

namespace {

const QString Caption = QStringLiteral("VG2218 Firmware Loader");
const QString MessageTitle = QStringLiteral("VG2218 Software Loader");
constexpr int FormWidth = 543;
constexpr int FormHeight = 409;

// Every widget carries its role as object name, so that tests and pictures find it.
template<typename T> T *place(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    T *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QGroupBox *group(QWidget *parent, const char *name, const QString &title, int y, int height)
{
    QGroupBox *g = place<QGroupBox>(parent, name, 72, y, 393, height);
    g->setTitle(title);
    return g;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect r)
{
    QPushButton *b = place<QPushButton>(parent, name, r.x(), r.y(), r.width(), r.height());
    b->setText(text);
    return b;
}

} // namespace

LoaderWindow::LoaderWindow(SerialLink &link, UpdateCheck &updateCheck, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_link(link)
    , m_updateCheck(updateCheck)
    , m_portSource(&systemSerialPorts)
    , m_urlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    // Borderless; the desktop's compositor adds its drop shadow where it draws one.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(FormWidth, FormHeight);
    m_border = place<QFrame>(this, "border", 0, 0, FormWidth, FormHeight);
    m_border->setFrameShape(QFrame::Box);
    m_border->setAutoFillBackground(true);
    m_border->setBackgroundRole(QPalette::Button);
    createBanner();
    createPortGroup();
    createFileGroups();
    createFooter();
    m_fileDialog = new QFileDialog(this);
    m_fileDialog->setObjectName(QStringLiteral("fileDialog"));
    m_fileDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_fileDialog->setFileMode(QFileDialog::ExistingFile);
    // The download page opens the way every other address does.
    connect(&m_updateCheck, &UpdateCheck::newerVersionAvailable, this, &LoaderWindow::openUrl);
    setNotConnectedCaption();
}

void LoaderWindow::setPortSource(PortSource source)
{
    m_portSource = std::move(source);
}

void LoaderWindow::setUrlOpener(UrlOpener opener)
{
    m_urlOpener = std::move(opener);
}

void LoaderWindow::createBanner()
{
    m_bannerWidget = place<QWidget>(this, "bannerWidget", 0, 0, 530, Artwork::BannerHeight);
    m_logoLabel = place<QLabel>(m_bannerWidget, "logoLabel", 0, 0, 530, Artwork::BannerHeight);
    m_logoLabel->setCursor(Qt::SizeAllCursor);
    m_logoLabel->setToolTip(QStringLiteral("Double click to go to Orvenne web site."));
    m_logoLabel->installEventFilter(this);
    m_bannerPicture = Artwork::bannerPicture();
    m_spinner = new Spinner(m_bannerWidget);
    for (QLabel *frame : m_spinner->frames())
        frame->installEventFilter(this);
    m_infoGroup = group(this, "infoGroup", QStringLiteral("Information."), 112, 49);
    m_infoLabel = place<QLabel>(m_infoGroup, "infoLabel", 8, 16, 377, 28);
    m_infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void LoaderWindow::createPortGroup()
{
    m_portGroup = group(this, "portGroup", QStringLiteral("Select Serial Port."), 168, 49);
    m_portCombo = place<QComboBox>(m_portGroup, "portCombo", 8, 18, 113, 21);
    // Editable, so that a port the system does not list (a pseudo-terminal, a by-id name) can
    // be typed.
    m_portCombo->setEditable(true);
    m_portCombo->setInsertPolicy(QComboBox::NoInsert);
    connect(m_portCombo, &QComboBox::editTextChanged, this, &LoaderWindow::followPortText);
    m_refreshButton
        = button(m_portGroup, "refreshButton", QStringLiteral("Refresh Ports"), {128, 18, 81, 21});
    connect(m_refreshButton, &QPushButton::clicked, this, &LoaderWindow::refreshPorts);
    m_connectButton
        = button(m_portGroup, "connectButton", QStringLiteral("Connect"), {304, 18, 81, 21});
    m_connectButton->setEnabled(false);
    connect(m_connectButton, &QPushButton::clicked, this, &LoaderWindow::toggleConnection);
}

void LoaderWindow::createFileGroups()
{
    m_fileGroup = group(this, "fileGroup", QStringLiteral("Select File."), 224, 49);
    m_fileGroup->hide();
    m_fileEdit = place<QLineEdit>(m_fileGroup, "fileEdit", 8, 18, 345, 21);
    connect(m_fileEdit, &QLineEdit::textChanged, this, &LoaderWindow::followFileText);
    m_browseButton
        = button(m_fileGroup, "browseButton", QStringLiteral(". . ."), {360, 18, 27, 21});
    connect(m_browseButton, &QPushButton::clicked, this, &LoaderWindow::chooseFile);
    m_statusGroup = group(this, "statusGroup", QStringLiteral("Status."), 280, 65);
    m_statusGroup->hide();
    m_statusLabel = place<QLabel>(m_statusGroup, "statusLabel", 8, 16, 345, 17);
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_percentLabel = place<QLabel>(m_statusGroup, "percentLabel", 352, 16, 33, 17);
    m_percentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progressBar = place<QProgressBar>(m_statusGroup, "progressBar", 8, 40, 377, 17);
    // A range of 0 to 0 would show Qt's busy animation; an empty bar is what is meant.
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
}

void LoaderWindow::createFooter()
{
    m_versionLabel = place<QLabel>(this, "versionLabel", 8, 353, 120, 14);
    m_versionLabel->setText(QStringLiteral("Version 0.00"));
    m_versionLabel->setForegroundRole(QPalette::PlaceholderText);
    m_versionRule = place<QFrame>(this, "versionRule", 80, 360, 100, 2);
    m_versionRule->setFrameShape(QFrame::HLine);
    m_versionRule->setFrameShadow(QFrame::Sunken);
    m_updateLink = place<QLabel>(this, "updateLink", 24, 380, 140, 14);
    m_updateLink->setText(QStringLiteral("Check for updates..."));
    m_updateLink->setStyleSheet(
        QStringLiteral("QLabel { color: navy; font-weight: bold; text-decoration: underline; }"
                       "QLabel:disabled { color: gray; }"));
    m_updateLink->setCursor(Qt::PointingHandCursor);
    m_updateLink->installEventFilter(this);
    m_infoButton = place<QLabel>(this, "infoButton", 294, 369, 32, 32);
    m_infoButton->setPixmap(Artwork::infoIcon());
    m_infoButton->setCursor(Qt::PointingHandCursor);
    m_infoButton->setToolTip(QStringLiteral("VG2218 Information"));
    m_infoButton->hide();
    m_infoButton->installEventFilter(this);
    m_startButton = button(this, "startButton", QStringLiteral("Start"), {335, 373, 81, 25});
    m_startButton->setEnabled(false);
    connect(m_startButton, &QPushButton::clicked, this, &LoaderWindow::startProgramming);
    m_exitButton = button(this, "exitButton", QStringLiteral("Exit"), {432, 373, 81, 25});
    connect(m_exitButton, &QPushButton::clicked, this, &LoaderWindow::exitProgram);
}

void LoaderWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        showInitialState();
    }
}

// Only once the window is shown are its final sizes known, which the banner and the rule
// after the version follow.
void LoaderWindow::showInitialState()
{
    setNotConnectedCaption();
    setInfoText(
        QStringLiteral("VG2218 Firmware Loader.\rPlease select a serial port and press connect."));
    setFixedWidth(FormWidth);
    centreOnScreen();
    m_bannerWidget->setGeometry(0, 0, width(), Artwork::BannerHeight);
    m_bannerWidget->setAttribute(Qt::WA_OpaquePaintEvent);
    m_logoLabel->setGeometry(0, 0, m_bannerWidget->width(), Artwork::BannerHeight);
    paintLogoFrame();
    reloadPortList();
    m_versionLabel->setText(QStringLiteral("Version ")
                            + formatFileVersion(QCoreApplication::applicationFilePath(),
                                                QStringLiteral("%d.%d.%d.%d")));
    m_versionLabel->adjustSize();
    const int left = m_versionLabel->x() + m_versionLabel->width() + 5;
    m_versionRule->setGeometry(left, 360, width() - left - 1, 2);
    m_portCombo->setFocus();
}

// Centred on the primary screen's work area. Done before the window is mapped, and as an
// explicit position, so that neither Qt nor the window manager places it elsewhere.
void LoaderWindow::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize frame = frameGeometry().size();
    move(available.x() + (available.width() - frame.width()) / 2,
         available.y() + (available.height() - frame.height()) / 2);
}

// A one-pixel frame along the top and right edges of the banner.
void LoaderWindow::paintLogoFrame()
{
    QPixmap picture = m_bannerPicture.copy(0, 0, m_logoLabel->width(), m_logoLabel->height());
    QPainter p(&picture);
    p.setPen(Qt::black);
    const int w = picture.width();
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(w - 1, 0, w - 1, picture.height());
    p.end();
    m_logoLabel->setPixmap(picture);
}

void LoaderWindow::setInfoText(const QString &text)
{
    m_infoLabel->setText(MessageBox::displayText(text));
}

void LoaderWindow::setNotConnectedCaption()
{
    setWindowTitle(Caption + QStringLiteral(" - Not Connected"));
}

void LoaderWindow::reloadPortList()
{
    m_refreshButton->setEnabled(false);
    const PortList ports = m_portSource ? m_portSource() : PortList();
    QStringList names;
    QHash<QString, QString> descriptions;
    for (const SerialPortEntry &port : ports) {
        names << port.name;
        descriptions.insert(port.name, port.description);
    }
    // A refresh is no choice of the user's: what was typed stays, and Connect keeps its state.
    const QSignalBlocker block(m_portCombo);
    const QString typed = m_portCombo->currentText();
    m_portCombo->clear();
    for (const QString &name : sortPortNames(names)) {
        m_portCombo->addItem(name);
        m_portCombo->setItemData(m_portCombo->count() - 1, descriptions.value(name),
                                 Qt::ToolTipRole);
    }
    m_portCombo->setCurrentIndex(-1);
    m_portCombo->setEditText(typed);
    m_refreshButton->setEnabled(true);
}

void LoaderWindow::refreshPorts()
{
    reloadPortList();
    m_portCombo->setFocus();
}

void LoaderWindow::followPortText()
{
    const int index = m_portCombo->findText(m_portCombo->currentText());
    m_portCombo->setToolTip(index < 0 ? QString()
                                      : m_portCombo->itemData(index, Qt::ToolTipRole).toString());
    m_connectButton->setEnabled(!m_portCombo->currentText().trimmed().isEmpty());
}

void LoaderWindow::toggleConnection()
{
    m_spinner->start();
    m_connectButton->setEnabled(false);
    // Decided by the window's state, not the port's: a port the system took away is closed,
    // but the window still shows a connection that the user must be able to end.
    if (m_connected)
        disconnectPort();
    else
        connectPort();
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    m_spinner->stopAtRest();
    m_connectButton->setEnabled(true);
}

void LoaderWindow::disconnectPort()
{
    m_link.close();
    m_connected = false;
    setNotConnectedCaption();
    m_connectButton->setText(QStringLiteral("Connect"));
    m_fileGroup->hide();
    m_statusGroup->hide();
    m_infoButton->hide();
    m_portCombo->setEnabled(true);
    m_refreshButton->setEnabled(true);
}

void LoaderWindow::connectPort()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_busyCursor = true;
    m_portCombo->setEnabled(false);
    m_refreshButton->setEnabled(false);
    const QString port = m_portCombo->currentText().trimmed();
    if (!m_link.open(port)) {
        reportOpenFailure(port);
    } else if (connectModule()) {
        m_connected = true;
        m_connectButton->setText(QStringLiteral("Disconnect"));
        m_fileGroup->show();
        m_statusGroup->show();
        m_fileGroup->setEnabled(true);
        m_statusGroup->setEnabled(true);
        return;
    } else {
        m_link.close();
        MessageBox::show(MessageBox::Kind::Warning, MessageTitle,
                         QStringLiteral("No responce from VG2218.\r\rPlease check the connection "
                                        "and restart the VG7100.\rPlease reconnect within 15 "
                                        "seconds after the VG7100 is restarted."));
        m_connectButton->setText(QStringLiteral("Connect"));
    }
    m_portCombo->setEnabled(true);
    m_refreshButton->setEnabled(true);
}

void LoaderWindow::reportOpenFailure(const QString &port)
{
    const bool denied = portPermissionDenied(port);
    MessageBox::show(
        MessageBox::Kind::Warning, MessageTitle,
        openFailureText(m_link.lastOpenError(), denied, denied ? portGroup(port) : QString()));
}

// True when the module took command mode; the window then shows it as connected.
bool LoaderWindow::connectModule()
{
    if (m_link.enterCommandMode() != CommandModeAnswer::Ok)
        return false;
    // The query reports its own failures by leaving the button hidden; connecting goes on.
    m_infoButton->setVisible(readModuleStatus(m_link, m_moduleInfo));
    setInfoText(QStringLiteral("Connected using %1.\rSelect a file and press start to update the "
                               "firmware.")
                    .arg(QString::fromLatin1(m_moduleInfo.bootloaderString)));
    setWindowTitle(Caption + QStringLiteral(" - Connected on ")
                   + m_portCombo->currentText().trimmed());
    return true;
}

// During a programming run the close waits for the run's end (see closeEvent), so Exit may be
// pressed at any time.
void LoaderWindow::exitProgram()
{
    close();
}

// A run goes on to its end whatever the user does: closing the window under it would leave
// the module being flashed with nothing on screen, and the result unseen. The request is kept,
// and startProgramming() carries it out once the result has been shown.
void LoaderWindow::closeEvent(QCloseEvent *event)
{
    if (m_programming) {
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void LoaderWindow::chooseFile()
{
    m_fileDialog->setNameFilters(
        {QStringLiteral("Intel HEX-Files (*.HEX *.hex)"), QStringLiteral("All Files (*)")});
    if (m_fileDialog->exec() != QDialog::Accepted || m_fileDialog->selectedFiles().isEmpty())
        return;
    m_chosenFile = m_fileDialog->selectedFiles().constFirst();
    if (QFileInfo(m_chosenFile).isFile())
        m_fileEdit->setText(m_chosenFile);
    // Choosing the same file again changes no text, and Start must still follow the choice.
    followFileText();
}

// Start follows the file chosen in the dialog, not what is typed into the box.
void LoaderWindow::followFileText()
{
    m_startButton->setEnabled(!m_chosenFile.isEmpty() && QFileInfo(m_chosenFile).isFile());
}

void LoaderWindow::lockForRun()
{
    for (QWidget *w : std::initializer_list<QWidget *> {m_browseButton, m_startButton, m_fileGroup,
                                                        m_portGroup, m_statusGroup, m_progressBar,
                                                        m_statusLabel, m_percentLabel, m_fileEdit})
        w->setEnabled(false);
    m_infoButton->hide();
    m_connectButton->setEnabled(false);
}

void LoaderWindow::startProgramming()
{
    lockForRun();
    InstallViews views;
    views.showStatus = [this](const QString &text) { m_statusLabel->setText(text); };
    views.showPercent = [this](const QString &text) { m_percentLabel->setText(text); };
    views.showProgress = [this](int position, int maximum) {
        m_progressBar->setRange(0, qMax(maximum, 1));
        m_progressBar->setValue(position);
    };
    views.startSpinner = [this] { m_spinner->start(); };
    views.stopSpinner = [this] { m_spinner->stopAtRest(); };
    m_programming = true;
    installAndReport(m_link, m_fileEdit->text(), views);
    m_programming = false;
    m_connected = false;
    m_connectButton->setText(QStringLiteral("Connect"));
    // Exit was used during the run: the program ends now, as Exit ends it at any other time.
    if (m_closeAfterRun)
        close();
}

void LoaderWindow::showModuleInformation()
{
    MessageBox::show(MessageBox::Kind::Information, MessageTitle, moduleInfoText(m_moduleInfo));
}

void LoaderWindow::startWindowMove()
{
    // The window system moves the borderless window for as long as the button is held.
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void LoaderWindow::openUrl(const QUrl &url)
{
    if (m_urlOpener)
        m_urlOpener(url);
}

QString LoaderWindow::webSite() const
{
    return QStringLiteral("http://") + m_updateCheck.endpoint().webHost + QLatin1Char('/');
}

void LoaderWindow::checkForUpdate()
{
    // The requests wait with the window alive; a second click must not start a nested check.
    m_updateLink->setEnabled(false);
    m_updateCheck.checkForUpdate(m_versionLabel->text());
    m_updateLink->setEnabled(true);
}

bool LoaderWindow::eventFilter(QObject *watched, QEvent *event)
{
    const Spinner::Frames &frames = m_spinner->frames();
    const bool banner = watched == m_logoLabel
        || std::find(frames.begin(), frames.end(), watched) != frames.end();
    if (banner && event->type() == QEvent::MouseButtonPress) {
        startWindowMove();
        return true;
    }
    if (banner && event->type() == QEvent::MouseButtonDblClick) {
        openUrl(QUrl(webSite()));
        return true;
    }
    if ((watched == m_updateLink || watched == m_infoButton)
        && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *label = static_cast<QWidget *>(watched);
        if (mouse->button() != Qt::LeftButton
            || !label->rect().contains(mouse->position().toPoint()))
            return false;
        if (watched == m_updateLink)
            checkForUpdate();
        else
            showModuleInformation();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
