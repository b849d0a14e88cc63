#include "MainWindow.h"

#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "FileVersion.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "MessageBox.h"
#include "OptionsDialog.h"
#include "Program.h"
#include "RemoteControlServer.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QTimer>

MainWindow *frmMain = nullptr;

namespace {
constexpr int DesignWidth = 682;
constexpr int DesignHeight = 255;
const QStringList kGenlockItems = {"A", "B", "A_B", "SDI", "Internal", "GPS", "Internal2"};
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    // FormCreate
    setFont(formFont());
    cmdLineWnd = new RemoteControlServer(this);
    QString error;
    if (!cmdLineWnd->start(&error))
        m_startError = error;
    setWindowTitle(QStringLiteral("Zentrol (Beta Release)"));
    buildControls();
    buildMenu();
    mnuDisconnect->setEnabled(false);
    netFinder = new InstrumentLink(this);
    if (!netFinder->socketError().isEmpty())
        m_startError = m_startError.isEmpty() ? netFinder->socketError()
                                              : m_startError + "\r" + netFinder->socketError();
    setMinimumSize(DesignWidth, DesignHeight);
    resize(DesignWidth, DesignHeight);
}

MainWindow::~MainWindow()
{
    // FormDestroy: the link first, then the remote-control interface.
    delete netFinder;
    netFinder = nullptr;
    delete cmdLineWnd;
    cmdLineWnd = nullptr;
}

void MainWindow::buildControls()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto group = [central](const char *title, int x, int y, int w, int h) {
        auto *g = new QGroupBox(QString::fromLatin1(title), central);
        g->setGeometry(x, y, w, h);
        g->hide();
        return g;
    };
    grpLCD = group("LCD Contrast.", 8, 8, 657, 49);
    trackLCD = new QSlider(Qt::Horizontal, grpLCD);
    trackLCD->setGeometry(8, 16, 641, 25);
    trackLCD->setRange(0, 20);
    trackLCD->setTickPosition(QSlider::TicksBelow);
    connect(trackLCD, &QSlider::valueChanged, this, &MainWindow::trackLCDChange);

    grpGenlock = group("Genlock.", 8, 64, 185, 49);
    cboGenlock = new QComboBox(grpGenlock);
    cboGenlock->setGeometry(8, 16, 169, 21);
    cboGenlock->addItems(kGenlockItems);
    cboGenlock->setCurrentIndex(-1);
    connect(cboGenlock, &QComboBox::activated, this, &MainWindow::cboGenlockChange);

    grpPreset = group("Preset.", 200, 64, 337, 49);
    cboPreset = new QComboBox(grpPreset);
    cboPreset->setGeometry(8, 16, 321, 21);
    connect(cboPreset, &QComboBox::activated, this, &MainWindow::cboPresetChange);

    grpLocalLockout = group("Local Lockout.", 544, 64, 121, 49);
    button1 = new QPushButton(QStringLiteral("Toggle"), grpLocalLockout);
    button1->setGeometry(8, 16, 105, 25);
    connect(button1, &QPushButton::clicked, this, &MainWindow::button1Click);

    grpCommand = group("Command.", 8, 120, 657, 49);
    editCMD = new QLineEdit(QStringLiteral("*IDN?"), grpCommand);
    editCMD->setGeometry(8, 18, 529, 21);
    connect(editCMD, &QLineEdit::returnPressed, this, &MainWindow::btnSendClick);
    btnSend = new QPushButton(QStringLiteral("Transmit"), grpCommand);
    btnSend->setGeometry(544, 16, 107, 25);
    connect(btnSend, &QPushButton::clicked, this, &MainWindow::btnSendClick);

    pnlStatus = new QFrame(central);
    pnlFile = new QLabel(pnlStatus);
    pnlFile->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlFile->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnlFile->setGeometry(8, 2, 57, 20);
    pnlProgress = new QFrame(pnlStatus);
    pnlProgress->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlProgress->setGeometry(72, 2, 281, 20);
    progressMain = new QProgressBar(pnlProgress);
    progressMain->setTextVisible(false);
    progressMain->hide();
}

void MainWindow::buildMenu()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuNetFinder = mnuFile->addAction(QStringLiteral("NetFinder (Connect)..."), this,
                                      &MainWindow::mnuNetFinderClick);
    mnuDisconnect
        = mnuFile->addAction(QStringLiteral("Disconnect"), this, &MainWindow::mnuDisconnectClick);
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"), this, &MainWindow::mnuExitClick);
    mnuTools = menuBar()->addMenu(QStringLiteral("Tools"));
    mnuOptions
        = mnuTools->addAction(QStringLiteral("Options..."), this, &MainWindow::mnuOptionsClick);
    mnuHelp = menuBar()->addMenu(QStringLiteral("Help"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("About..."), this, &MainWindow::mnuAboutClick);
    mnuHelp->addSeparator();
    mnuDebug = mnuHelp->addAction(QStringLiteral("Debug..."), this, &MainWindow::mnuDebugClick);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Stretching and right-kept controls follow the width; the status bar sits at the bottom.
    const QWidget *client = centralWidget();
    const int dw = client->width() - DesignWidth;
    grpLCD->resize(657 + dw, 49);
    trackLCD->resize(641 + dw, 25);
    grpPreset->resize(337 + dw, 49);
    cboPreset->resize(321 + dw, 21);
    grpLocalLockout->move(544 + dw, 64);
    grpCommand->resize(657 + dw, 49);
    editCMD->resize(529 + dw, 21);
    btnSend->move(544 + dw, 16);
    pnlStatus->setGeometry(0, client->height() - 24, client->width(), 24);
    formCanResize();
}

void MainWindow::formCanResize()
{
    const int w = (pnlStatus->width() - 20) / 2;
    pnlFile->setGeometry(8, 2, w, 20);
    pnlProgress->setGeometry(pnlFile->x() + w + 5, 2, w, 20);
    progressMain->setGeometry(pnlProgress->contentsRect());
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // FormShow
    loadSettings();
    parseIdentity("Unknown.,Unknown.,Unknown.,Unknown.", instrumentInfo);
    if (!m_startError.isEmpty()) {
        const QString error = m_startError;
        QTimer::singleShot(0, this, [error] {
            MessageBox::show(MessageBox::Kind::Error, QStringLiteral("Zentrol"), error);
        });
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveSettings();
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program, secondary windows included.
    if (frmDebug)
        frmDebug->hide();
}

void MainWindow::showControls(bool visible)
{
    for (QGroupBox *g : {grpLCD, grpGenlock, grpPreset, grpLocalLockout, grpCommand})
        g->setVisible(visible);
}

bool MainWindow::parseIdentity(const QByteArray &s, InstrumentInfo &r)
{
    return ::parseIdentity(s, r);
}

bool MainWindow::parseModuleStatus(const QByteArray &s, InstrumentInfo &r)
{
    return ::parseModuleStatus(s, r);
}

int MainWindow::indexOfText(const QByteArray &text, const QList<QByteArray> &list)
{
    return ::indexOfText(text, list);
}

QByteArray MainWindow::keepChars(const QByteArray &text, const QByteArray &set)
{
    return ::keepChars(text, set);
}

QString MainWindow::getFmtFileVersion(const QString &format)
{
    const FileVersion v = appFileVersion();
    if (!v.valid)
        return QString();
    const bool full = format.count(QLatin1String("%d")) >= 4;
    return formatVersion(v, full);
}

void MainWindow::mnuNetFinderClick()
{
    frmEthDevices->show();
    frmEthDevices->raise();
    frmEthDevices->activateWindow();
}

void MainWindow::mnuDisconnectClick()
{
    if (netFinder->isConnected())
        frmEthDevices->btnConnectClick();
}

void MainWindow::mnuExitClick()
{
    close();
}

void MainWindow::mnuOptionsClick()
{
    frmOptions->exec();
}

void MainWindow::mnuAboutClick()
{
    frmAbout->exec();
}

void MainWindow::mnuDebugClick()
{
    frmDebug->show();
    frmDebug->raise();
}

void MainWindow::trackLCDChange()
{
    QByteArray unused;
    netFinder->transmit("DISP:CONT " + QByteArray::number(trackLCD->value()) + "\n", unused, false);
}

void MainWindow::cboGenlockChange()
{
    QByteArray unused;
    netFinder->transmit("INP:GENL:INP " + cboGenlock->currentText().toLatin1() + "\n", unused,
                        false);
}

void MainWindow::cboPresetChange()
{
    QByteArray unused;
    netFinder->transmit("SYST:PRES:REC " + QByteArray::number(cboPreset->currentIndex() + 1) + "\n",
                        unused, false);
}

void MainWindow::button1Click()
{
    QByteArray unused;
    netFinder->transmit("\f", unused, false);
}

void MainWindow::btnSendClick()
{
    const QByteArray text = editCMD->text().toLatin1();
    const bool query = text.contains('?');
    QByteArray answer;
    if (netFinder->transmit(text + "\n", answer, query) && query)
        MessageBox::show(MessageBox::Kind::Information, QStringLiteral("Zentrol"),
                         QString::fromLatin1(answer));
}
