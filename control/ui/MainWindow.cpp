/*
 * Builds the instrument control window with hand-placed control groups, a File/Tools/Help menu and
 * a two-part status bar, then wires it to an InstrumentSession. The groups stay hidden until a
 * user-started connect finishes and are hidden again during a read-back or after a disconnect.
 * During a read-back the progress bar advances once per session step and the menus are disabled.
 * The controls send their commands through the session's link with transmit. The menu items only
 * emit request signals for other code to act on. resizeEvent stretches or shifts the controls by
 * the width gained over the design size.
 */
#include "MainWindow.h"

#include "Fonts.h"
#include "InstrumentLink.h"
#include "InstrumentSession.h"
#include "MessageBox.h"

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

namespace {
// Design client size; resizeEvent measures every stretch from this width, so a width of 682 gives
// an offset of zero.
constexpr int DesignWidth = 682;
constexpr int DesignHeight = 255;
// The order matters: genlockRead selects an item by index, and sendGenlock sends the item's text
// exactly as written here.
const QStringList kGenlockItems = {"A", "B", "A_B", "SDI", "Internal", "GPS", "Internal2"};
} // namespace

// Order matters: followSession connects to widgets that buildControls and buildMenu create, and
// nameWidgets needs them all. Disconnect stays disabled until the session's loginAnswered enables
// it.
MainWindow::MainWindow(InstrumentSession *session, QWidget *parent)
    : QMainWindow(parent), m_session(session)
{
    setFont(formFont());
    setWindowTitle(QStringLiteral("Zentrol (Beta Release)"));
    buildControls();
    buildMenu();
    m_disconnectAction->setEnabled(false);
    setMinimumSize(DesignWidth, DesignHeight);
    resize(DesignWidth, DesignHeight);
    followSession();
    nameWidgets();
}

void MainWindow::buildControls()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    // Every group starts hidden; only showControls makes them visible.
    auto group = [central](const char *title, int x, int y, int w, int h) {
        auto *g = new QGroupBox(QString::fromLatin1(title), central);
        g->setGeometry(x, y, w, h);
        g->hide();
        return g;
    };
    m_contrastGroup = group("LCD Contrast.", 8, 8, 657, 49);
    m_contrastSlider = new QSlider(Qt::Horizontal, m_contrastGroup);
    m_contrastSlider->setGeometry(8, 16, 641, 25);
    // Any change of value, including one set by contrastRead, sends DISP:CONT with a value from 0
    // to 20.
    m_contrastSlider->setRange(0, 20);
    m_contrastSlider->setTickPosition(QSlider::TicksBelow);
    connect(m_contrastSlider, &QSlider::valueChanged, this, &MainWindow::sendContrast);

    m_genlockGroup = group("Genlock.", 8, 64, 185, 49);
    m_genlockCombo = new QComboBox(m_genlockGroup);
    m_genlockCombo->setGeometry(8, 16, 169, 21);
    m_genlockCombo->addItems(kGenlockItems);
    // No genlock source is shown until the instrument reports one. Because activated fires only on
    // a user's choice, the index set by genlockRead is not sent back.
    m_genlockCombo->setCurrentIndex(-1);
    connect(m_genlockCombo, &QComboBox::activated, this, &MainWindow::sendGenlock);

    m_presetGroup = group("Preset.", 200, 64, 337, 49);
    m_presetCombo = new QComboBox(m_presetGroup);
    m_presetCombo->setGeometry(8, 16, 321, 21);
    connect(m_presetCombo, &QComboBox::activated, this, &MainWindow::recallPreset);

    m_localLockoutGroup = group("Local Lockout.", 544, 64, 121, 49);
    m_lockoutToggleButton = new QPushButton(QStringLiteral("Toggle"), m_localLockoutGroup);
    m_lockoutToggleButton->setGeometry(8, 16, 105, 25);
    connect(m_lockoutToggleButton, &QPushButton::clicked, this, &MainWindow::toggleLocalLockout);

    m_commandGroup = group("Command.", 8, 120, 657, 49);
    // Preset text, so Transmit works at once; Return in the edit and the button share one handler.
    m_commandEdit = new QLineEdit(QStringLiteral("*IDN?"), m_commandGroup);
    m_commandEdit->setGeometry(8, 18, 529, 21);
    connect(m_commandEdit, &QLineEdit::returnPressed, this, &MainWindow::transmitCommand);
    m_transmitButton = new QPushButton(QStringLiteral("Transmit"), m_commandGroup);
    m_transmitButton->setGeometry(544, 16, 107, 25);
    connect(m_transmitButton, &QPushButton::clicked, this, &MainWindow::transmitCommand);

    m_statusBarFrame = new QFrame(central);
    m_statusLabel = new QLabel(m_statusBarFrame);
    m_statusLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_statusLabel->setGeometry(8, 2, 57, 20);
    m_progressFrame = new QFrame(m_statusBarFrame);
    m_progressFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_progressFrame->setGeometry(72, 2, 281, 20);
    m_progressBar = new QProgressBar(m_progressFrame);
    m_progressBar->setTextVisible(false);
    // Hidden until readBackStarted; its geometry comes from layoutStatusBar.
    m_progressBar->hide();
}

void MainWindow::buildMenu()
{
    m_fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    m_instrumentListAction = m_fileMenu->addAction(QStringLiteral("NetFinder (Connect)..."), this,
                                                   &MainWindow::showInstrumentList);
    m_disconnectAction = m_fileMenu->addAction(QStringLiteral("Disconnect"), this,
                                               &MainWindow::disconnectInstrument);
    m_fileMenu->addSeparator();
    // Exit goes through close(), so closeEvent still emits closing.
    m_exitAction = m_fileMenu->addAction(QStringLiteral("Exit"), this, &MainWindow::close);
    m_toolsMenu = menuBar()->addMenu(QStringLiteral("Tools"));
    m_optionsAction
        = m_toolsMenu->addAction(QStringLiteral("Options..."), this, &MainWindow::showOptions);
    m_helpMenu = menuBar()->addMenu(QStringLiteral("Help"));
    m_aboutAction = m_helpMenu->addAction(QStringLiteral("About..."), this, &MainWindow::showAbout);
    m_helpMenu->addSeparator();
    m_debugAction
        = m_helpMenu->addAction(QStringLiteral("Debug..."), this, &MainWindow::showDebugLog);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Stretching and right-kept controls follow the width; the status bar sits at the bottom.
    const QWidget *client = centralWidget();
    // Example: a client width of 800 gives dw = 118. The contrast group becomes 775 wide and the
    // lockout group moves to x = 662. Its right edge then stays 17 px from the side, as in the
    // design.
    const int dw = client->width() - DesignWidth;
    m_contrastGroup->resize(657 + dw, 49);
    m_contrastSlider->resize(641 + dw, 25);
    m_presetGroup->resize(337 + dw, 49);
    m_presetCombo->resize(321 + dw, 21);
    m_localLockoutGroup->move(544 + dw, 64);
    m_commandGroup->resize(657 + dw, 49);
    m_commandEdit->resize(529 + dw, 21);
    m_transmitButton->move(544 + dw, 16);
    // Pinned 24 px high to the bottom of the central widget, across its full width.
    m_statusBarFrame->setGeometry(0, client->height() - 24, client->width(), 24);
    layoutStatusBar();
}

void MainWindow::layoutStatusBar()
{
    // The width is split evenly after 20 px of margins and gap. Example: a width of 682 gives w =
    // 331, so the label spans x 8..339 and the progress frame spans 344..675.
    const int w = (m_statusBarFrame->width() - 20) / 2;
    m_statusLabel->setGeometry(8, 2, w, 20);
    m_progressFrame->setGeometry(m_statusLabel->x() + w + 5, 2, w, 20);
    // Fills the sunken frame inside its border.
    m_progressBar->setGeometry(m_progressFrame->contentsRect());
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show emits firstShown and reports a start error; later shows, such as after a
    // restore, do nothing here.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    emit firstShown();
    if (!m_startError.isEmpty()) {
        const QString error = m_startError;
        // Deferred to the event loop so that the window is on screen before the modal box opens.
        // The lambda captures a copy of the text.
        QTimer::singleShot(0, this, [error] {
            MessageBox::show(MessageBox::Kind::Error, QStringLiteral("Zentrol"), error);
        });
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, secondary windows included.
    emit closing();
    QMainWindow::closeEvent(event);
}

void MainWindow::showControls(bool visible)
{
    // Only the five control groups; the status bar stays visible.
    for (QGroupBox *g :
         {m_contrastGroup, m_genlockGroup, m_presetGroup, m_localLockoutGroup, m_commandGroup})
        g->setVisible(visible);
}

void MainWindow::followSession()
{
    InstrumentSession *s = m_session;
    connect(s, &InstrumentSession::connectStarted, this, [this](ConnectOrigin origin) {
        // A script's connect runs without the user: the window waits until it is over.
        if (origin == ConnectOrigin::Script)
            setEnabled(false);
    });
    connect(s, &InstrumentSession::connectFinished, this,
            [this](ConnectOutcome, ConnectOrigin origin) {
                if (origin == ConnectOrigin::Script)
                    setEnabled(true);
            });
    connect(s, &InstrumentSession::statusText, m_statusLabel, &QLabel::setText);
    // The Disconnect item takes the enabled state the session reports with loginAnswered.
    connect(s, &InstrumentSession::loginAnswered, m_disconnectAction, &QAction::setEnabled);
    connect(s, &InstrumentSession::readBackStarted, this, &MainWindow::readBackStarted);
    connect(s, &InstrumentSession::readBackStep, this,
            [this] { m_progressBar->setValue(m_progressBar->value() + 1); });
    connect(s, &InstrumentSession::readBackFinished, this, &MainWindow::readBackFinished);
    // The slider sends the value it is given, as a user's move would.
    connect(s, &InstrumentSession::contrastRead, m_contrastSlider, &QSlider::setValue);
    connect(s, &InstrumentSession::genlockRead, m_genlockCombo, &QComboBox::setCurrentIndex);
    connect(s, &InstrumentSession::presetsCleared, m_presetCombo, &QComboBox::clear);
    connect(s, &InstrumentSession::presetNameRead, this, [this](const QString &item) {
        // Qt makes the first item of an empty box current; the box shows a current
        // preset only once the instrument has named one.
        const int current = m_presetCombo->currentIndex();
        m_presetCombo->addItem(item);
        m_presetCombo->setCurrentIndex(current);
    });
    connect(s, &InstrumentSession::currentPresetRead, m_presetCombo, &QComboBox::setCurrentIndex);
    connect(s, &InstrumentSession::connected, this, &MainWindow::sessionConnected);
    connect(s, &InstrumentSession::disconnected, this, &MainWindow::sessionDisconnected);
}

void MainWindow::setMenusEnabled(bool enabled)
{
    // Disabling each menu's own action greys the whole menu title, not just its items.
    for (QMenu *m : {m_fileMenu, m_toolsMenu, m_helpMenu})
        m->menuAction()->setEnabled(enabled);
}

void MainWindow::readBackStarted()
{
    // Controls hidden here come back only through sessionConnected for a user connect;
    // readBackFinished does not show them.
    showControls(false);
    m_progressBar->setRange(0, InstrumentSession::ReadBackSteps - 1);
    m_progressBar->setValue(0);
    m_progressBar->show();
    setMenusEnabled(false);
}

void MainWindow::readBackFinished()
{
    m_progressBar->hide();
    // Reset so that the next read-back starts from an empty bar.
    m_progressBar->setValue(0);
    setMenusEnabled(true);
}

void MainWindow::sessionConnected(const QString &name, ConnectOrigin origin)
{
    setWindowTitle(QStringLiteral("Zentrol (Beta Release) - Connected to ") + name);
    // A script works without the controls; they stay hidden for it.
    if (origin == ConnectOrigin::User)
        showControls(true);
}

void MainWindow::sessionDisconnected()
{
    setWindowTitle(QStringLiteral("Zentrol (Beta Release)"));
    m_disconnectAction->setEnabled(false);
    // Reused so that a disconnect during a read-back still hides the bar and re-enables the menus.
    readBackFinished();
    showControls(false);
}

void MainWindow::showInstrumentList()
{
    emit instrumentListRequested();
}

void MainWindow::disconnectInstrument()
{
    // As the list's Disconnect: nothing to do without a listed instrument.
    InstrumentLink *link = m_session->link();
    // Sends nothing unless the link is connected and lists at least one instrument.
    if (link->isConnected() && link->entryCount() > 0)
        m_session->disconnectByUser();
}

void MainWindow::showOptions()
{
    emit optionsRequested();
}

void MainWindow::showAbout()
{
    emit aboutRequested();
}

void MainWindow::showDebugLog()
{
    emit debugLogRequested();
}

void MainWindow::sendContrast()
{
    // No answer is wanted. False is the flag transmitCommand passes for text without a '?'.
    QByteArray unused;
    m_session->link()->transmit("DISP:CONT " + QByteArray::number(m_contrastSlider->value()) + "\n",
                                unused, false);
}

void MainWindow::sendGenlock()
{
    QByteArray unused;
    // The item text goes out verbatim, e.g. "INP:GENL:INP A_B\n" for the third item.
    m_session->link()->transmit("INP:GENL:INP " + m_genlockCombo->currentText().toLatin1() + "\n",
                                unused, false);
}

void MainWindow::recallPreset()
{
    QByteArray unused;
    // Presets are numbered from 1: the first combo item, index 0, recalls "SYST:PRES:REC 1\n".
    m_session->link()->transmit("SYST:PRES:REC "
                                    + QByteArray::number(m_presetCombo->currentIndex() + 1) + "\n",
                                unused, false);
}

void MainWindow::toggleLocalLockout()
{
    QByteArray unused;
    // A single form-feed byte with no newline, unlike the other commands.
    m_session->link()->transmit("\f", unused, false);
}

void MainWindow::transmitCommand()
{
    const QByteArray text = m_commandEdit->text().toLatin1();
    // Any '?' marks a query, e.g. "*IDN?". The answer is shown only when transmit succeeds and a
    // reply was asked for.
    const bool query = text.contains('?');
    QByteArray answer;
    if (m_session->link()->transmit(text + "\n", answer, query) && query)
        MessageBox::show(MessageBox::Kind::Information, QStringLiteral("Zentrol"),
                         QString::fromLatin1(answer));
}

void MainWindow::nameWidgets()
{
    // Named for what they are, so that tests and accessibility tools find them.
    m_contrastGroup->setObjectName(QStringLiteral("contrastGroup"));
    m_contrastSlider->setObjectName(QStringLiteral("contrastSlider"));
    m_genlockGroup->setObjectName(QStringLiteral("genlockGroup"));
    m_genlockCombo->setObjectName(QStringLiteral("genlockCombo"));
    m_presetGroup->setObjectName(QStringLiteral("presetGroup"));
    m_presetCombo->setObjectName(QStringLiteral("presetCombo"));
    m_localLockoutGroup->setObjectName(QStringLiteral("localLockoutGroup"));
    m_lockoutToggleButton->setObjectName(QStringLiteral("lockoutToggleButton"));
    m_commandGroup->setObjectName(QStringLiteral("commandGroup"));
    m_commandEdit->setObjectName(QStringLiteral("commandEdit"));
    m_transmitButton->setObjectName(QStringLiteral("transmitButton"));
    m_statusBarFrame->setObjectName(QStringLiteral("statusBarFrame"));
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_progressFrame->setObjectName(QStringLiteral("progressFrame"));
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
    m_instrumentListAction->setObjectName(QStringLiteral("instrumentListAction"));
    m_disconnectAction->setObjectName(QStringLiteral("disconnectAction"));
    m_exitAction->setObjectName(QStringLiteral("exitAction"));
    m_optionsAction->setObjectName(QStringLiteral("optionsAction"));
    m_aboutAction->setObjectName(QStringLiteral("aboutAction"));
    m_debugAction->setObjectName(QStringLiteral("debugAction"));
}
