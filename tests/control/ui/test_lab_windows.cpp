// The control program end to end in the lab: search, connect, read-back, controls, disconnect.
#include "DebugLogWindow.h"
#include "FindWidget.h"
#include "Fonts.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LabSim.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "Wait.h"
#include "WindowTestKit.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString instrument(const char *name, int host, const QStringList &faults = {})
{
    // The name fills both %1 markers. The host fills %2 as two lowercase hex digits padded with
    // '0', and %3 in decimal.
    QString s = QStringLiteral("[instrument.%1]\nmac=00:0A:1B:00:01:%2\nip=192.168.10.%3\nname=%1\n"
                               "user=admin\npassword=vg7100\niface=sa0\nserial=4711\ndelay_ms=%4\n")
                    .arg(QLatin1String(name))
                    .arg(host, 2, 16, QLatin1Char('0'))
                    .arg(host)
                    .arg((host - 30) * 20);
    for (const QString &f : faults)
        s += QStringLiteral("fault=%1\n").arg(f);
    return s;
}

// Login bytes the simulator records when connectTo uses its default credentials: the user, then
// the password, each ending in CR LF.
const QByteArray kLogin = "admin\r\nvg7100\r\n";
const QByteArray kReadBack = "\r\r\r\n\n\n*IDN?\nDISP:CONT?\nDISP:CONT 12\nINP:GENL:INP?\n"
                             "SYST:PRES:NAME? 1\nSYST:PRES:NAME? 2\nSYST:PRES:NAME? 3\n"
                             "SYST:PRES:NAME? 4\nSYST:PRES:NAME? 5\nSYST:PRES:NAME? 6\n"
                             "DISP:CONT?\n*IDN?\n*IDN?\nSYST:PRES?\n\r\r\r@AT+++\r\nSTATUS\r"
                             "GPSSTATUS\r@AT---\r\n\r\r\r";

// One simulator and one program serve every test in the suite. Each test therefore ends
// disconnected, which expectDisconnected checks, so that the next test starts from the same idle
// windows.
class LabWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Outside the lab nothing is built; SetUp then skips each test before it touches the
        // missing simulator or program.
        if (!LabSim::inLab())
            return;
        // All eight addresses exist before the simulator starts, so it listens on every one,
        // "refusing" included. The refused-connection test gets its refusal by changing the port
        // instead.
        for (int host = 31; host <= 38; ++host)
            LabSim::addAddress(QStringLiteral("192.168.10.%1/24").arg(host), "sa0");
        // Gives "mute" a noanswer fault for each query the read-back sends, the six preset-name
        // queries included. Every stage then has to time out.
        QStringList mute;
        for (const char *q :
             {"*IDN?", "DISP:CONT?", "INP:GENL:INP?", "SYST:PRES?", "@AT+++", "@AT---"})
            mute << QStringLiteral("noanswer=%1").arg(QLatin1String(q));
        for (int n = 1; n <= 6; ++n)
            mute << QStringLiteral("noanswer=SYST:PRES:NAME? %1").arg(n);
        dirs = new PrivateDirs;
        sim = new LabSim;
        // The sections' order is relied on: tests read entries()[0] as "good" and table[4] as
        // "refusing".
        simStarted = sim->start(instrument("good", 31) + instrument("strict", 32)
                                + instrument("dropper", 33, {"drop=SYST:PRES:NAME? 3"})
                                + instrument("mute", 34, mute) + instrument("refusing", 35)
                                + instrument("preset6", 36, {"answer=SYST:PRES?:6"})
                                + instrument("preset7", 37, {"answer=SYST:PRES?:7"})
                                + instrument("preset0", 38, {"answer=SYST:PRES?:0"}));
        // The window and the instrument list are shown, and one search is run. SetUp requires that
        // search to have found all eight instruments.
        createProgram();
        program()->mainWindow()->show();
        program()->mainWindow()->showInstrumentList();
        program()->instrumentList()->refreshList();
    }
    // Tears down in reverse order of creation. The program() check covers a run outside the lab,
    // where nothing was created.
    static void TearDownTestSuite()
    {
        if (program())
            destroyProgram();
        delete sim;
        delete dirs;
    }
    void SetUp() override
    {
        if (!LabSim::inLab())
            GTEST_SKIP() << "not inside the lab";
        ASSERT_TRUE(simStarted) << sim->output().toStdString();
        // Every test needs the full table. A test that empties it must search again before it
        // ends.
        ASSERT_EQ(program()->link()->entries().size(), 8u);
    }
    // Picks the instrument's row and presses Connect, answering the login dialog.
    static void connectTo(const char *name, const QString &user = "admin",
                          const QString &password = "vg7100", bool ok = true)
    {
        const auto &table = program()->link()->entries();
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].name == name)
                program()->instrumentList()->pickRow(static_cast<int>(i));
        program()->mainWindow()->showInstrumentList();
        answerLoginOnce(user, password, ok);
        program()->instrumentList()->connectOrDisconnect();
    }
    static bool menusEnabled()
    {
        // True only when all three menus are enabled; a connect in progress must not leave any of
        // them disabled.
        return child<QMenu>(program()->mainWindow(), "fileMenu")->menuAction()->isEnabled()
            && child<QMenu>(program()->mainWindow(), "toolsMenu")->menuAction()->isEnabled()
            && child<QMenu>(program()->mainWindow(), "helpMenu")->menuAction()->isEnabled();
    }
    // The full idle state is checked after every disconnect and every failed or cancelled connect:
    // title, hidden controls and progress bar, button text, menus, Disconnect action and an empty
    // status.
    static void expectDisconnected()
    {
        EXPECT_FALSE(program()->link()->isConnected());
        EXPECT_EQ(program()->mainWindow()->windowTitle(), QString("Zentrol (Beta Release)"));
        EXPECT_FALSE(child<QGroupBox>(program()->mainWindow(), "contrastGroup")->isVisible());
        EXPECT_EQ(child<QPushButton>(program()->instrumentList(), "connectButton")->text(),
                  QString("Connect"));
        EXPECT_TRUE(menusEnabled());
        EXPECT_FALSE(child<QProgressBar>(program()->mainWindow(), "progressBar")->isVisible());
        EXPECT_FALSE(child<QAction>(program()->mainWindow(), "disconnectAction")->isEnabled());
        EXPECT_TRUE(child<QLabel>(program()->mainWindow(), "statusLabel")->text().isEmpty());
    }
    // Belongs to each test instance, so it starts empty in every test. Tests that connect more
    // than once clear shown between connects.
    MessageRecorder m_messages;
    static PrivateDirs *dirs;
    static LabSim *sim;
    static bool simStarted;
};
PrivateDirs *LabWindows::dirs = nullptr;
LabSim *LabWindows::sim = nullptr;
bool LabWindows::simStarted = false;

TEST_F(LabWindows, ConnectReadsBackTheInstrumentAndTheControlsDriveIt)
{
    connectTo("good");
    EXPECT_EQ(m_messages.texts(), QStringList {"Connected."});
    EXPECT_EQ(program()->mainWindow()->windowTitle(),
              QString("Zentrol (Beta Release) - Connected to good"));
    EXPECT_TRUE(child<QGroupBox>(program()->mainWindow(), "contrastGroup")->isVisible()
                && child<QGroupBox>(program()->mainWindow(), "commandGroup")->isVisible());
    EXPECT_TRUE(child<QAction>(program()->mainWindow(), "disconnectAction")->isEnabled());
    EXPECT_TRUE(menusEnabled());
    EXPECT_FALSE(program()->instrumentList()->isVisible());
    EXPECT_EQ(child<QPushButton>(program()->instrumentList(), "connectButton")->text(),
              QString("Disconnect"));
    EXPECT_EQ(program()->link()->entries()[0].state, 2);
    // Compares everything the simulator has recorded for "good" since it started, so this must be
    // the suite's first connect that reaches "good".
    EXPECT_EQ(sim->received("instrument.good"), kLogin + kReadBack);

    EXPECT_EQ(child<QSlider>(program()->mainWindow(), "contrastSlider")->value(), 12);
    EXPECT_EQ(child<QComboBox>(program()->mainWindow(), "genlockCombo")->currentText(),
              QString("Internal"));
    ASSERT_EQ(child<QComboBox>(program()->mainWindow(), "presetCombo")->count(), 6);
    EXPECT_EQ(child<QComboBox>(program()->mainWindow(), "presetCombo")->itemText(0),
              QString("Preset 1 - Colour Bars"));
    EXPECT_EQ(child<QComboBox>(program()->mainWindow(), "presetCombo")->currentIndex(), 0);
    EXPECT_EQ(program()->session()->instrumentInfo().instrumentType, QByteArray("VG7100"));
    EXPECT_EQ(program()->session()->instrumentInfo().serialNumber, QByteArray("4711"));
    EXPECT_EQ(program()->session()->instrumentInfo().moduleBootloaderVersion, QByteArray("1.05"));
    EXPECT_EQ(program()->session()->instrumentInfo().sntpEnabled, 1);

    // Each control sends exactly its command.
    const int before = sim->received("instrument.good").size();
    // Moves the slider with its signals on, so the change is sent as "DISP:CONT 15".
    child<QSlider>(program()->mainWindow(), "contrastSlider")->setValue(15);
    child<QComboBox>(program()->mainWindow(), "genlockCombo")->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the user's pick is emitted by hand.
    // Genlock index 2 sends "INP:GENL:INP A_B", and preset index 2 sends "SYST:PRES:REC 3", one
    // above the index.
    emit child<QComboBox>(program()->mainWindow(), "genlockCombo")->activated(2);
    child<QComboBox>(program()->mainWindow(), "presetCombo")->setCurrentIndex(2);
    emit child<QComboBox>(program()->mainWindow(), "presetCombo")->activated(2);
    // The lockout button sends a lone form feed, with no newline after it.
    child<QPushButton>(program()->mainWindow(), "lockoutToggleButton")->click();
    child<QLineEdit>(program()->mainWindow(), "commandEdit")->setText("DISP:CONT 3");
    child<QPushButton>(program()->mainWindow(), "transmitButton")->click();
    child<QLineEdit>(program()->mainWindow(), "commandEdit")->setText("*IDN?");
    child<QPushButton>(program()->mainWindow(), "transmitButton")->click();
    EXPECT_EQ(
        sim->received("instrument.good").mid(before),
        QByteArray("DISP:CONT 15\nINP:GENL:INP A_B\nSYST:PRES:REC 3\n\fDISP:CONT 3\n*IDN?\n"));
    EXPECT_EQ(m_messages.texts().last(), QString("ORVENNE,VG7100,4711,V2.14"));
    // Only "Connected." and the query's answer appear: a command without '?' shows no message.
    EXPECT_EQ(m_messages.texts().size(), 2); // the plain command showed nothing

    const QStringList log = program()->debugLog()->lines();
    EXPECT_TRUE(log.filter("User connect. ").size() == 1);
    EXPECT_TRUE(log.contains("TX: DISP:CONT 15\n"));
    EXPECT_TRUE(log.contains("TX: \f"));
    // The received line carries the reply's timing in mS, so it is matched by pattern rather than
    // by exact text.
    EXPECT_FALSE(log.filter(QRegularExpression("^RX: ORVENNE,VG7100,4711,V2.14 - [0-9.e-]+ mS\\.$"))
                     .isEmpty());

    program()->mainWindow()->disconnectInstrument();
    expectDisconnected();
    EXPECT_EQ(program()->link()->entries()[0].state, 1);
    EXPECT_EQ(program()->debugLog()->lines().filter("User disconnect. ").size(), 1);
    // The About facts outlive the connection.
    EXPECT_EQ(program()->session()->instrumentInfo().instrumentType, QByteArray("VG7100"));
}

TEST_F(LabWindows, ARefusedLoginIsReported)
{
    connectTo("strict", "admin", "wrong");
    EXPECT_EQ(m_messages.texts(), QStringList {"Incorrect username or password."});
    expectDisconnected();
}

TEST_F(LabWindows, ARefusedConnectionIsASocketReset)
{
    // Works on a copy of the table. The original port is loaded back right after the connect so
    // that later tests reach "refusing" again.
    std::vector<InstrumentEntry> table = program()->link()->entries();
    const int port = table[4].telnetPort;
    table[4].telnetPort = 2399; // nobody listens there
    program()->link()->loadEntries(table);
    connectTo("refusing");
    table = program()->link()->entries();
    table[4].telnetPort = port;
    program()->link()->loadEntries(table);
    EXPECT_EQ(m_messages.texts(), QStringList {"The socket was reset.\r\rPlease re-connect."});
    expectDisconnected();
}

TEST_F(LabWindows, ACancelledLoginLeavesEverythingAsItWas)
{
    // Empty credentials with ok=false cancel the dialog: no message appears, and the search and
    // connect widgets come back usable.
    connectTo("good", "", "", false);
    EXPECT_TRUE(m_messages.texts().isEmpty());
    expectDisconnected();
    EXPECT_TRUE(child<QPushButton>(program()->instrumentList(), "refreshButton")->isEnabled());
    EXPECT_FALSE(child<QLabel>(program()->instrumentList(), "connectingLabel")->isVisible());
}

TEST_F(LabWindows, ALongUserNameArrivesCutTo16Characters)
{
    const int before = sim->received("instrument.strict").size();
    // A 26-letter user name is sent as its first 16 letters followed by CR LF. The wrong password
    // then leaves the program disconnected.
    connectTo("strict", "abcdefghijklmnopqrstuvwxyz", "x");
    EXPECT_TRUE(sim->received("instrument.strict").mid(before).startsWith("abcdefghijklmnop\r\n"));
    expectDisconnected();
}

TEST_F(LabWindows, ADropDuringTheReadBackResetsTheWindowsWithoutHanging)
{
    QElapsedTimer t;
    t.start();
    connectTo("dropper");
    // After the dropped reply to the third preset name, the later stages must fail at once instead
    // of each waiting out its timeout.
    EXPECT_LT(t.elapsed(), 8000); // the remaining stages fail at once
    EXPECT_EQ(m_messages.texts(), QStringList {"Could not connect.\r\rPlease try again."});
    expectDisconnected();
    EXPECT_EQ(child<QComboBox>(program()->mainWindow(), "presetCombo")->itemText(2),
              QString("Preset 3 - Unknown"));
}

TEST_F(LabWindows, AMuteInstrumentTimesOutEveryStageAndTheProgramStaysUsable)
{
    // Sets the slider to 4 with signals blocked, so no command is sent. A slider still at 4 after
    // the connect shows that the mute instrument's read-back set no contrast.
    child<QSlider>(program()->mainWindow(), "contrastSlider")->blockSignals(true);
    child<QSlider>(program()->mainWindow(), "contrastSlider")->setValue(4);
    child<QSlider>(program()->mainWindow(), "contrastSlider")->blockSignals(false);
    connectTo("mute");
    EXPECT_EQ(m_messages.texts(), QStringList {"Connected."});
    EXPECT_EQ(child<QSlider>(program()->mainWindow(), "contrastSlider")->value(), 4);
    EXPECT_EQ(child<QComboBox>(program()->mainWindow(), "presetCombo")->itemText(5),
              QString("Preset 6 - Unknown"));
    // No current preset was read: none is shown as current.
    EXPECT_EQ(child<QComboBox>(program()->mainWindow(), "presetCombo")->currentIndex(), -1);
    EXPECT_TRUE(menusEnabled());
    program()->mainWindow()->disconnectInstrument();
    expectDisconnected();
    // And a good instrument still connects afterwards.
    m_messages.shown.clear();
    connectTo("good");
    EXPECT_EQ(m_messages.texts(), QStringList {"Connected."});
    program()->mainWindow()->disconnectInstrument();
}

TEST_F(LabWindows, ThePresetBoxShowsOnlyACurrentPresetTheInstrumentNamed)
{
    // "preset6" comes between the other cases so the box is refilled and holds a current preset
    // each time. An answer of 6 selects index 5; 7 lies beyond the six names and 0 names none, so
    // both leave index -1.
    const struct
    {
        const char *name;
        int current;
    } cases[] = {
        {"preset6", 5},
        {"preset7", -1}, // beyond the six names: the box, just refilled, has none
        {"preset6", 5},
        {"preset0", -1}, // 0 names none
    };
    auto *combo = child<QComboBox>(program()->mainWindow(), "presetCombo");
    for (const auto &c : cases) {
        connectTo(c.name);
        EXPECT_EQ(m_messages.texts(), QStringList {"Connected."}) << c.name;
        EXPECT_EQ(combo->count(), 6) << c.name;
        EXPECT_EQ(combo->currentIndex(), c.current) << c.name;
        program()->mainWindow()->disconnectInstrument();
        expectDisconnected();
        m_messages.shown.clear();
    }
}

// An accepted configuration empties the table; when that happens inside the read-back's waits,
// the connect fails without naming an instrument that is no longer listed.
TEST_F(LabWindows, ATableEmptiedDuringTheReadBackFailsTheConnect)
{
    InstrumentLink *link = program()->link();
    // At read-back step 3 the hook posts clearEntries through a zero timer. It therefore runs from
    // the event loop inside the read-back's wait rather than within the signal itself. The hook is
    // removed straight after, so later connects go through undisturbed.
    const QMetaObject::Connection hook = QObject::connect(
        program()->session(), &InstrumentSession::readBackStep, link, [link](int step) {
            if (step == 3)
                QTimer::singleShot(0, link, &InstrumentLink::clearEntries);
        });
    connectTo("good");
    QObject::disconnect(hook);
    EXPECT_EQ(link->entryCount(), 0);
    EXPECT_EQ(m_messages.texts(), QStringList {"Could not connect.\r\rPlease try again."});
    expectDisconnected();

    // A fresh search lists the instruments again, and the program connects as before.
    m_messages.shown.clear();
    // The new search restores all eight entries, which SetUp requires for the tests that follow.
    program()->instrumentList()->refreshList();
    ASSERT_EQ(link->entries().size(), 8u);
    connectTo("good");
    EXPECT_EQ(m_messages.texts(), QStringList {"Connected."});
    program()->mainWindow()->disconnectInstrument();
    expectDisconnected();
}

} // namespace
