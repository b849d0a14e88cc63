/*
 * Tests a LoaderWindow wired to a real SerialLink and UpdateCheck, with SimModule playing the
 * module on a serial port and LocalHttp standing in for the update server. The fixture swaps the
 * MessageBox handler so that every box is recorded and answered at once. It also injects the port
 * list and the URL opener, so the tests can set ports and read the opened links. Widgets are found
 * by object name through child<T>, which throws when a name is missing, so a renamed widget fails
 * the test instead of crashing it. Most tests connect first, then choose a file, then run, in that
 * order.
 */
#include "FindWidget.h"
#include "LoaderWindow.h"
#include "LocalHttp.h"
#include "MessageBox.h"
#include "SerialLink.h"
#include "SimModule.h"
#include "Spinner.h"
#include "UpdateCheck.h"
#include "Wait.h"

#include "QtPrinters.h"
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Kind = MessageBox::Kind;
using Shown = std::pair<Kind, QString>;

// Title the window is expected to carry whenever no link is open.
const QString NotConnected = QStringLiteral("VG2218 Firmware Loader - Not Connected");
// Compared with startsWith, so only this prefix of the warning is fixed for the silent and
// refusing module cases.
const QString NoResponce = QStringLiteral(
    "No responce from VG2218.\r\rPlease check the connection and restart the VG7100.\rPlease "
    "reconnect within 15 seconds after the VG7100 is restarted.");
// Used with "\r\r" appended as the prefix for the case where the port cannot be opened.
const QString NotAvailable = QStringLiteral(
    "The port is not available, it could be in use by another program.\rPlease select another "
    "port.");

// Passed through MessageBox::displayText so the expected text gets the same conversion as the
// window's label; an empty bootloader gives the text expected after a failed status query.
QString connectedInfo(const QString &bootloader)
{
    return MessageBox::displayText(
        QStringLiteral("Connected using %1.\rSelect a file and press start to update the firmware.")
            .arg(bootloader));
}

// Notes when the window leaves the screen: a close that went through hides it.
class HideWatch : public QObject
{
public:
    // The filter is installed here and removed in the destructor, so both referenced objects must
    // outlive the watch.
    HideWatch(QWidget &window, QStringList &events) : m_window(window), m_events(events)
    {
        m_window.installEventFilter(this);
    }
    ~HideWatch() override { m_window.removeEventFilter(this); }

protected:
    // Returns false so the Hide event still reaches the window; the filter only records it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Hide)
            m_events << "window hidden";
        return false;
    }

private:
    QWidget &m_window;
    QStringList &m_events;
};

// Members are initialised in declaration order, so m_link and m_updates must stay above m_window,
// which is built with references to them.
class LoaderWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records the kind and text of each box (the title is ignored) and answers Ok at once, so
        // no box waits for a user; TearDown puts the earlier handler back.
        m_previous = MessageBox::setHandler([this](Kind k, const QString &, const QString &t) {
            m_messages.append({k, t});
            return MessageBox::Answer::Ok;
        });
        // The window calls this when it lists ports, so a test assigns m_ports first and then
        // calls refreshPorts.
        m_window.setPortSource([this] { return m_ports; });
        m_window.setUrlOpener([this](const QUrl &url) { m_opened << url.toString(); });
        // Shown so that visibility, geometry and focus behave as on screen.
        m_window.show();
    }
    void TearDown() override
    {
        // The link is closed before the handler is restored, so anything reported while closing
        // still goes to this test's recorder.
        m_link.close();
        MessageBox::setHandler(m_previous);
    }

    // Types into the editable combo and checks that Connect is enabled; a failed ASSERT only
    // returns from this helper, and the test itself goes on.
    void connectTo(const QString &port)
    {
        portCombo()->setEditText(port);
        ASSERT_TRUE(connectButton()->isEnabled());
        m_window.toggleConnection();
    }

    // Picks the file in the open dialog, as the user would.
    void chooseFile(const QString &path)
    {
        // Queued with a zero timer because chooseFile blocks in the dialog's own event loop, and
        // that loop is what runs this lambda. accept is called through QDialog, where it is
        // public; the call is virtual, so it still reaches the file dialog's override.
        QTimer::singleShot(0, &m_window, [this, path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        m_window.chooseFile();
    }

    // Each record is written with CRLF to fw.hex in the temp dir. A second call overwrites the
    // same file. EXPECT is used because an ASSERT cannot return the path.
    QString writeFirmware(const std::map<quint32, quint8> &image)
    {
        QFile f(m_dir.filePath("fw.hex"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &line : hexRecords(image))
            f.write(line + "\r\n");
        return f.fileName();
    }

    // The one frame shown, or 0 when not exactly one is.
    int visibleFrame() const
    {
        // The first visible frame sets shown to its number, and a second one sets -1. For example,
        // frames 3 and 5 visible give 3, then -1, then 0.
        int shown = 0;
        for (int i = 0; i < 7; ++i)
            if (!spinFrame(i + 1)->isHidden())
                shown = shown ? -1 : i + 1;
        return shown < 0 ? 0 : shown;
    }

    // The spinner may be allowed to stop only on its rest frame, so the timer is given up to 300
    // to stop before frame 1 is checked.
    void expectNotConnected()
    {
        EXPECT_EQ(m_window.windowTitle(), NotConnected);
        EXPECT_EQ(connectButton()->text(), "Connect");
        EXPECT_TRUE(connectButton()->isEnabled());
        EXPECT_TRUE(portCombo()->isEnabled());
        EXPECT_TRUE(refreshButton()->isEnabled());
        EXPECT_TRUE(fileGroup()->isHidden());
        EXPECT_TRUE(statusGroup()->isHidden());
        EXPECT_TRUE(infoButton()->isHidden());
        EXPECT_FALSE(m_link.isOpen());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the normal cursor is back";
        EXPECT_TRUE(Wait::until([this] { return !spinTimer()->isActive(); }, 300));
        EXPECT_EQ(visibleFrame(), 1);
    }

    // Unlike the disconnected state, the info button is not checked here; each test checks it,
    // since it depends on whether the status query worked.
    void expectConnected(const QString &port)
    {
        EXPECT_EQ(m_window.windowTitle(), "VG2218 Firmware Loader - Connected on " + port);
        EXPECT_EQ(connectButton()->text(), "Disconnect");
        EXPECT_TRUE(connectButton()->isEnabled());
        EXPECT_FALSE(portCombo()->isEnabled());
        EXPECT_FALSE(refreshButton()->isEnabled());
        EXPECT_FALSE(fileGroup()->isHidden());
        EXPECT_FALSE(statusGroup()->isHidden());
        EXPECT_TRUE(m_link.isOpen());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    QComboBox *portCombo() const { return child<QComboBox>(m_window, "portCombo"); }
    QPushButton *refreshButton() const { return child<QPushButton>(m_window, "refreshButton"); }
    QPushButton *connectButton() const { return child<QPushButton>(m_window, "connectButton"); }
    QGroupBox *portGroup() const { return child<QGroupBox>(m_window, "portGroup"); }
    QGroupBox *fileGroup() const { return child<QGroupBox>(m_window, "fileGroup"); }
    QGroupBox *statusGroup() const { return child<QGroupBox>(m_window, "statusGroup"); }
    QLineEdit *fileEdit() const { return child<QLineEdit>(m_window, "fileEdit"); }
    QPushButton *browseButton() const { return child<QPushButton>(m_window, "browseButton"); }
    QPushButton *startButton() const { return child<QPushButton>(m_window, "startButton"); }
    QPushButton *exitButton() const { return child<QPushButton>(m_window, "exitButton"); }
    QLabel *infoLabel() const { return child<QLabel>(m_window, "infoLabel"); }
    QLabel *infoButton() const { return child<QLabel>(m_window, "infoButton"); }
    QLabel *statusLabel() const { return child<QLabel>(m_window, "statusLabel"); }
    QProgressBar *progressBar() const { return child<QProgressBar>(m_window, "progressBar"); }
    QLabel *versionLabel() const { return child<QLabel>(m_window, "versionLabel"); }
    QFrame *versionRule() const { return child<QFrame>(m_window, "versionRule"); }
    QLabel *updateLink() const { return child<QLabel>(m_window, "updateLink"); }
    QLabel *logoLabel() const { return child<QLabel>(m_window, "logoLabel"); }
    // Frames are numbered 1 to 7, frame 1 being the one the spinner rests on.
    QLabel *spinFrame(int frame) const
    {
        return child<QLabel>(m_window, QStringLiteral("spinFrame%1").arg(frame));
    }
    Spinner *spinner() const { return child<Spinner>(m_window, "spinner"); }
    QTimer *spinTimer() const { return child<QTimer>(m_window, "spinTimer"); }

    PortList m_ports;
    SerialLink m_link;
    UpdateCheck m_updates;
    LoaderWindow m_window {m_link, m_updates};
    // Holds the firmware files and the missing-port path; it is removed with the fixture.
    QTemporaryDir m_dir;
    QList<Shown> m_messages;
    QStringList m_opened;
    MessageBox::Handler m_previous;
};

// The timer never fires without event processing, so only the hand-made advance() calls move the
// frames here.
TEST_F(LoaderWindowTest, SpinnerTurnsFourteenTicksAndStopsOnlyOnTheRestFrame)
{
    EXPECT_EQ(visibleFrame(), 1);
    spinTimer()->start();
    QList<int> frames;
    for (int i = 0; i < 16; ++i) {
        spinner()->advance();
        frames << visibleFrame();
    }
    // One cycle is 14 ticks: six moving frames 2 to 7, then eight ticks on rest frame 1, after
    // which 2 and 3 come again.
    EXPECT_EQ(frames, QList<int>({2, 3, 4, 5, 6, 7, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3}));

    // A stop asked for on frame 3 waits for the rest frame.
    spinner()->stopAtRest();
    // After the stop request on frame 3, the timer keeps running through frames 4 to 7.
    for (int frame = 4; frame <= 7; ++frame) {
        spinner()->advance();
        EXPECT_EQ(visibleFrame(), frame);
        EXPECT_TRUE(spinTimer()->isActive());
    }
    // The advance that lands on frame 1 stops the timer and clears the pending stop.
    spinner()->advance();
    EXPECT_EQ(visibleFrame(), 1);
    EXPECT_FALSE(spinTimer()->isActive());
    EXPECT_FALSE(spinner()->stopPending());

    // The count goes on where it stopped: a new start begins on the rest frame.
    spinTimer()->start();
    spinner()->advance();
    // The tick is not reset by stopping or restarting; the spinner stays on frame 1 because this
    // tick is still in the rest part of the cycle.
    EXPECT_EQ(spinner()->tick(), 9);
    EXPECT_EQ(visibleFrame(), 1);
}

// The window opens centred on the screen, whatever the platform would choose itself.
TEST_F(LoaderWindowTest, OpensCentredOnThePrimaryScreen)
{
    ASSERT_TRUE(m_window.isVisible());
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    const QRect frame = m_window.frameGeometry();
    // The window is frameless, so its frame is its own 543 by 409 rectangle.
    ASSERT_EQ(frame.size(), QSize(543, 409)) << "the frameless window is its own frame";
    // Margins left and right, top and bottom, equal but for a pixel of rounding.
    const int left = frame.left() - available.left();
    // QRect right() and bottom() are inclusive, so the two margins are measured alike. On a
    // 1920-wide screen with left 688, the right edge is 688+542=1230, giving a right margin of
    // 1919-1230=689, which passes.
    const int right = available.right() - frame.right();
    const int top = frame.top() - available.top();
    const int bottom = available.bottom() - frame.bottom();
    EXPECT_LE(std::abs(left - right), 1) << left << " " << right;
    EXPECT_LE(std::abs(top - bottom), 1) << top << " " << bottom;
    EXPECT_TRUE(available.contains(frame));
}

TEST_F(LoaderWindowTest, StartsNotConnectedWithSortedPortsAndConnectDisabled)
{
    // Given unsorted, with COM10 before COM2, and expected back in numeric order: COM1, COM2,
    // COM10.
    m_ports = {{"COM1", "Built-in"}, {"COM10", "FT232R USB UART (FTDI)"}, {"COM2", ""}};
    m_window.refreshPorts();
    ASSERT_EQ(portCombo()->count(), 3);
    EXPECT_EQ(portCombo()->itemText(1), "COM2");
    EXPECT_EQ(portCombo()->itemText(2), "COM10");
    // The port's description is stored as the item's tooltip data.
    EXPECT_EQ(portCombo()->itemData(2, Qt::ToolTipRole).toString(), "FT232R USB UART (FTDI)");
    EXPECT_EQ(m_window.windowTitle(), NotConnected);
    EXPECT_EQ(infoLabel()->text(),
              "VG2218 Firmware Loader.\nPlease select a serial port and "
              "press connect.");
    EXPECT_EQ(m_window.width(), 543);
    EXPECT_FALSE(connectButton()->isEnabled()) << "no port chosen yet";
    EXPECT_FALSE(startButton()->isEnabled());
    EXPECT_TRUE(fileGroup()->isHidden());
    EXPECT_TRUE(versionLabel()->text().startsWith("Version "));
    // The rule begins 5 px right of the version label and ends on the window's last column.
    EXPECT_EQ(versionRule()->x(), versionLabel()->x() + versionLabel()->width() + 5);
    EXPECT_EQ(versionRule()->x() + versionRule()->width(), m_window.width() - 1);

    // Choosing an item enables Connect and copies that item's description into the combo's own
    // tooltip.
    portCombo()->setCurrentIndex(2);
    EXPECT_TRUE(connectButton()->isEnabled());
    EXPECT_EQ(portCombo()->toolTip(), "FT232R USB UART (FTDI)");
    // A refresh keeps the choice.
    m_window.refreshPorts();
    EXPECT_EQ(portCombo()->currentText(), "COM10");
    EXPECT_TRUE(connectButton()->isEnabled());
    // An empty edit text leaves nothing to connect to, so Connect is disabled.
    portCombo()->setEditText("");
    EXPECT_FALSE(connectButton()->isEnabled()) << "nothing to connect to";
}

struct RefusalCase
{
    const char *name;
    // The name also names the test instance (see the lambda below) and is what PrintTo prints.
    QStringList simArgs; // empty: no module, and a port that does not exist
    QString warning;
    friend void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }
};

class ConnectRefused : public LoaderWindowTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ConnectRefused, WarnsAndGoesBackToNotConnected)
{
    std::unique_ptr<SimModule> sim;
    // A path inside the temp dir that is never created, used when no simulator runs.
    QString port = m_dir.filePath("ttyMissing");
    if (!GetParam().simArgs.isEmpty()) {
        sim = std::make_unique<SimModule>(GetParam().simArgs);
        ASSERT_TRUE(sim->started());
        port = sim->portName();
    }
    connectTo(port);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].first, Kind::Warning);
    EXPECT_TRUE(m_messages[0].second.startsWith(GetParam().warning))
        << m_messages[0].second.toStdString();
    expectNotConnected();
    if (sim) {
        // Only the first command reaches the module, so no status or version query follows a
        // refusal.
        EXPECT_EQ(sim->commands(), QStringList {"@AT+++\\r"});
    }
}

// Each case injects its fault through SimModule arguments; the last argument turns the case name
// into the test name.
INSTANTIATE_TEST_SUITE_P(
    Module, ConnectRefused,
    ::testing::Values(RefusalCase {"port_cannot_be_opened", {}, NotAvailable + "\r\r"},
                      RefusalCase {"no_module_answering", {"--fault", "enter=silent"}, NoResponce},
                      RefusalCase {"module_refuses", {"--fault", "enter=notok"}, NoResponce}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoaderWindowTest, AFailedStatusQueryStillConnects)
{
    // The fault spoils only the status reply, and connecting is still expected to succeed without
    // a message.
    SimModule sim({"--fault", "stat=badlen"});
    ASSERT_TRUE(sim.started());
    connectTo(sim.portName());
    EXPECT_TRUE(m_messages.isEmpty());
    expectConnected(sim.portName());
    EXPECT_TRUE(infoButton()->isHidden());
    EXPECT_EQ(infoLabel()->text(), connectedInfo(""));
}

TEST_F(LoaderWindowTest, ConnectShowsTheModuleAndDisconnectSendsNothing)
{
    SimModule sim;
    ASSERT_TRUE(sim.started());
    connectTo(sim.portName());
    expectConnected(sim.portName());
    EXPECT_FALSE(infoButton()->isHidden());
    EXPECT_EQ(infoLabel()->text(), connectedInfo("VG2218 Bootloader 1.5"));
    const QStringList sent = sim.commands();
    // The order of commands on connect: enter, then status, then version.
    EXPECT_EQ(sent, QStringList({"@AT+++\\r", "@ATSTAT\\r", "@ATVER\\r"}));

    // The info button opens an Information box with the bootloader string and the address taken
    // from the status reply.
    QTest::mouseClick(infoButton(), Qt::LeftButton);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].first, Kind::Information);
    EXPECT_TRUE(m_messages[0].second.startsWith(
        "VG2218 Information.\r\rBootloader String.: VG2218 Bootloader 1.5\rMAC Address.: "
        "00-1A-2B-3C-4D-0A"))
        << m_messages[0].second.toStdString();

    // Disconnecting keeps the last connected text in the info label.
    m_window.toggleConnection();
    expectNotConnected();
    EXPECT_EQ(infoLabel()->text(), connectedInfo("VG2218 Bootloader 1.5")) << "kept";
    // Gives any late write time to reach the simulator before the command list is compared.
    Wait::processFor(5);
    EXPECT_EQ(sim.commands(), sent);
}

TEST_F(LoaderWindowTest, StartFollowsTheFileChosenInTheDialog)
{
    const QString file = writeFirmware(sampleImage(2));
    fileEdit()->setText(file);
    // Only a file picked in the dialog counts, not text typed into the edit.
    EXPECT_FALSE(startButton()->isEnabled()) << "typed, not chosen";
    chooseFile(file);
    EXPECT_EQ(fileEdit()->text(), file);
    EXPECT_TRUE(startButton()->isEnabled());
    // Editing the text afterwards keeps Start enabled while the chosen file still exists.
    fileEdit()->setText(file + ".edited");
    EXPECT_TRUE(startButton()->isEnabled()) << "the chosen file still exists";
    QFile::remove(file);
    fileEdit()->setText(file);
    // Once the chosen file is removed, the next text change disables Start.
    EXPECT_FALSE(startButton()->isEnabled());
}

TEST_F(LoaderWindowTest, AFullRunEndsWithItsMessageAndThePortClosed)
{
    SimModule sim;
    ASSERT_TRUE(sim.started());
    connectTo(sim.portName());
    const std::map<quint32, quint8> image = sampleImage(20);
    chooseFile(writeFirmware(image));
    ASSERT_TRUE(startButton()->isEnabled());
    // The messages are read right after the click, so the click returns only after the whole run
    // has ended.
    QTest::mouseClick(startButton(), Qt::LeftButton);

    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].first, Kind::Information);
    EXPECT_EQ(
        m_messages[0].second,
        "The I/O Firmware was updated correctly.\rPlease restart the VG7100 mainframe.\r\rOK");
    EXPECT_FALSE(m_link.isOpen());
    EXPECT_EQ(connectButton()->text(), "Connect");
    // After a run only Exit stays enabled, and Connect is greyed out even though it reads
    // "Connect".
    EXPECT_FALSE(connectButton()->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *> {portGroup(), fileGroup(), statusGroup(),
                                                        startButton(), browseButton()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(exitButton()->isEnabled());
    EXPECT_TRUE(infoButton()->isHidden());
    EXPECT_EQ(statusLabel()->text(), "Done.");
    EXPECT_EQ(progressBar()->value(), 0);
    EXPECT_TRUE(Wait::until([this] { return !spinTimer()->isActive(); }, 300));
    EXPECT_EQ(visibleFrame(), 1);
    // The simulator's received image must equal what was written, byte for byte.
    EXPECT_EQ(sim.image(), image);
}

// Exit during a run lets the run go on to its end, with the window on screen all
// along, shows the result, and then ends the program. The test runs the application's own event
// loop, as the program does, so that "ends the program" means that loop returns.
TEST_F(LoaderWindowTest, ExitDuringARunKeepsTheWindowUntilTheResultThenEndsTheProgram)
{
    SimModule sim({"--pace"}); // the bytes take their time on the wire: a run of about a second
    ASSERT_TRUE(sim.started());
    connectTo(sim.portName());
    const std::map<quint32, quint8> image = sampleImage(200, 0);
    chooseFile(writeFirmware(image));
    ASSERT_TRUE(startButton()->isEnabled());
    // One command per hex record is expected during the run; see the count near the end.
    const int lines = static_cast<int>(hexRecords(image).size());
    const int connectCommands = static_cast<int>(sim.commands().size());

    // What happened, in order, and what the window looked like at each step.
    QStringList events;
    int hiddenDuringRun = 0;
    bool running = false, exitPressed = false;
    int dialogLoop = 0;
    // Replaces the fixture's handler for this test only; TearDown still restores the earlier one.
    MessageBox::setHandler([&](Kind k, const QString &, const QString &t) {
        m_messages.append({k, t});
        events << (m_window.isVisible() ? "message, window shown" : "message, window hidden");
        // Cleared so the sampler stops watching once the result is being shown.
        running = false;
        // A message box runs an event loop of its own until it is answered; with the program
        // already told to quit, that loop would end at once and the box never be seen.
        QEventLoop loop;
        // The loop returns 7 only if this timer fired inside it, which proves the loop ran instead
        // of quitting at once.
        QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
        dialogLoop = loop.exec();
        return MessageBox::Answer::Ok;
    });
    HideWatch hides(m_window, events);

    QTimer sampler; // the window is looked at every 10 ms while the run goes
    QObject::connect(&sampler, &QTimer::timeout, &m_window, [&] {
        if (running && !m_window.isVisible())
            ++hiddenDuringRun;
        // Exit is pressed once, after progress reaches 20, so the run is surely under way.
        if (running && progressBar()->value() >= 20 && !exitPressed) {
            exitPressed = true;
            QTest::mouseClick(exitButton(), Qt::LeftButton);
            events << (m_window.isVisible() ? "exit pressed" : "exit pressed, window hidden");
            // A second press changes nothing.
            QTest::mouseClick(exitButton(), Qt::LeftButton);
        }
    });
    sampler.start(10);

    bool timedOut = false;
    // Started from inside QApplication::exec so that the quit on the last window closing ends that
    // very loop; the click blocks until the run ends, then "run returned" is logged.
    QTimer::singleShot(0, &m_window, [&] {
        running = true;
        QTest::mouseClick(startButton(), Qt::LeftButton);
        events << "run returned";
    });
    // Guard: if the program never ends, after 60000 ms the loop exits with code 1 and the test
    // fails instead of hanging.
    QTimer::singleShot(60000, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
    // Set so that hiding the last window ends exec with code 0; the previous setting is put back
    // afterwards.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    const int exitCode = QApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
    sampler.stop();

    EXPECT_FALSE(timedOut) << "the program did not end after the run";
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(
        events,
        QStringList({"exit pressed", "message, window shown", "window hidden", "run returned"}));
    EXPECT_EQ(hiddenDuringRun, 0) << "the window vanished while the run went on";
    EXPECT_EQ(dialogLoop, 7) << "the result's message box could not have been shown";
    EXPECT_FALSE(m_window.isVisible());
    // The run went on to its end after Exit, and its result was reported.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].first, Kind::Information);
    EXPECT_EQ(
        m_messages[0].second,
        "The I/O Firmware was updated correctly.\rPlease restart the VG7100 mainframe.\r\rOK");
    // Five commands beyond the connect ones and the one per record.
    EXPECT_EQ(sim.commands().size(), connectCommands + lines + 5);
    EXPECT_EQ(sim.image(), image);
    EXPECT_FALSE(m_link.isOpen());
}

// Exit outside a run closes the window at once, as it always did.
TEST_F(LoaderWindowTest, ExitOutsideARunClosesTheWindowAtOnce)
{
    QStringList events;
    HideWatch hides(m_window, events);
    // With no run going, a single press hides the window at once.
    QTest::mouseClick(exitButton(), Qt::LeftButton);
    EXPECT_EQ(events, QStringList {"window hidden"});
    EXPECT_FALSE(m_window.isVisible());
}

TEST_F(LoaderWindowTest, BannerDoubleClickOpensTheWebSite)
{
    // Both double clicks count, on the logo at (300, 40) and with the right button on frame 1, and
    // each opens the web site once.
    QTest::mouseDClick(logoLabel(), Qt::LeftButton, {}, QPoint(300, 40));
    QTest::mouseDClick(spinFrame(1), Qt::RightButton, {}, QPoint(30, 40));
    EXPECT_EQ(m_opened, QStringList({m_window.webSite(), m_window.webSite()}));
    EXPECT_TRUE(m_window.webSite().startsWith("http://"));
}

TEST_F(LoaderWindowTest, TheUpdateLinkIsDisabledWhileACheckRuns)
{
    LocalHttp http;
    // The replies give a major version of 99; the test expects one message and the download URL
    // opened.
    http.bodies = {{"EXEVerMajor", "99"},
                   {"EXEVerMinor", "0"},
                   {"EXEVerRelease", "0"},
                   {"EXEVerBuild", "0"},
                   {"EXEReleaseDate", "today"}};
    // Points the checker at the local server's port, with a download URL of its own.
    m_updates.setEndpoint({"127.0.0.1", QString::number(http.port()), "/", "http://127.0.0.1/dl",
                           "TestPrefix0123456789AB"});
    QList<bool> enabled;
    // Records the link's enabled state as each request arrives.
    http.onRequest = [&] { enabled << updateLink()->isEnabled(); };
    QTest::mouseClick(updateLink(), Qt::LeftButton);
    // The click returns after the check ends, and all five requests came while the link was
    // disabled.
    EXPECT_EQ(enabled, QList<bool>(5, false));
    EXPECT_TRUE(updateLink()->isEnabled());
    ASSERT_EQ(http.userAgents.size(), 5);
    EXPECT_EQ(http.userAgents[0],
              "Mozilla/3.0 (compatible; VG2218-FW-LOADER v." + versionLabel()->text() + ")");
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_opened, QStringList {"http://127.0.0.1/dl"});
}

} // namespace
