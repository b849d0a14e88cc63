// The control program end to end in the lab: search, connect, read-back, controls, disconnect.
#include "DebugLogWindow.h"
#include "LabSim.h"
#include "MainWindow.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LoginDialog.h"
#include "Program.h"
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
#include <QTableWidget>
#include <QRegularExpression>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

QString instrument(const char *name, int host, const QStringList &faults = {})
{
    // Builds one simulator section: the MAC's last byte is host in two hex digits, so 31 gives 1f,
    // the address is 192.168.10.host, and delay_ms is (host - 30) * 20, from 20 for host 31 to 100
    // for host 35.
    QString s = QStringLiteral("[instrument.%1]\nmac=00:0A:1B:00:01:%2\nip=192.168.10.%3\nname=%1\n"
                               "user=admin\npassword=vg7100\niface=sa0\nserial=4711\ndelay_ms=%4\n")
                    .arg(QLatin1String(name))
                    .arg(host, 2, 16, QLatin1Char('0'))
                    .arg(host)
                    .arg((host - 30) * 20);
    // Each fault becomes its own fault= line.
    for (const QString &f : faults)
        s += QStringLiteral("fault=%1\n").arg(f);
    return s;
}

// The exact bytes of a login: user and password, each ended by CR LF.
const QByteArray kLogin = "admin\r\nvg7100\r\n";
// The exact bytes sent after login, compared as a whole, so any change to the read-back order or
// framing must be mirrored here.
const QByteArray kReadBack = "\r\r\r\n\n\n*IDN?\nDISP:CONT?\nDISP:CONT 12\nINP:GENL:INP?\n"
                             "SYST:PRES:NAME? 1\nSYST:PRES:NAME? 2\nSYST:PRES:NAME? 3\n"
                             "SYST:PRES:NAME? 4\nSYST:PRES:NAME? 5\nSYST:PRES:NAME? 6\n"
                             "DISP:CONT?\n*IDN?\n*IDN?\nSYST:PRES?\n\r\r\r@AT+++\r\nSTATUS\r"
                             "GPSSTATUS\r@AT---\r\n\r\r\r";

class LabWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Outside the lab nothing is set up, and SetUp skips every test.
        if (!LabSim::InLab())
            return;
        // One address per instrument, .31 to .35, matching the host numbers passed to
        // instrument().
        for (int host = 31; host <= 35; ++host)
            LabSim::AddAddress(QStringLiteral("192.168.10.%1/24").arg(host), "sa0");
        QStringList mute;
        // The mute instrument never answers any read-back query, the six preset-name queries
        // included.
        for (const char *q : {"*IDN?", "DISP:CONT?", "INP:GENL:INP?", "SYST:PRES?", "@AT+++",
                              "@AT---"})
            mute << QStringLiteral("noanswer=%1").arg(QLatin1String(q));
        for (int n = 1; n <= 6; ++n)
            mute << QStringLiteral("noanswer=SYST:PRES:NAME? %1").arg(n);
        dirs = new PrivateDirs;
        sim = new LabSim;
        simStarted = sim->Start(instrument("good", 31) + instrument("strict", 32)
                                + instrument("dropper", 33, {"drop=SYST:PRES:NAME? 3"})
                                + instrument("mute", 34, mute) + instrument("refusing", 35));
        CreateProgram();
        frmMain->show();
        // Opens the list and scans once for the whole suite; SetUp requires all five instruments
        // found.
        frmMain->mnuNetFinderClick();
        frmEthDevices->btnEthScanClick();
    }
    static void TearDownTestSuite()
    {
        // frmMain is set only when setup ran in the lab; sim may be null, which delete accepts.
        if (frmMain)
            DestroyProgram();
        delete sim;
        delete dirs;
    }
    void SetUp() override
    {
        if (!LabSim::InLab())
            GTEST_SKIP() << "not inside the lab";
        ASSERT_TRUE(simStarted) << sim->Output().toStdString();
        ASSERT_EQ(frmMain->NetFinder->Replies.size(), 5u);
    }
    // Picks the instrument's row and presses Connect, answering the login dialog.
    static void ConnectTo(const char *name, const QString &user = "admin",
                          const QString &password = "vg7100", bool ok = true)
    {
        // The last row whose name matches becomes current; with no match the current row is left
        // as it was.
        const auto &table = frmMain->NetFinder->Replies;
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].Name == name)
                frmEthDevices->gridDevices->setCurrentCell(static_cast<int>(i), 0);
        frmMain->mnuNetFinderClick();
        // The answer is set up before Connect is pressed, so it is ready for the login dialog that
        // Connect opens.
        AnswerLoginOnce(user, password, ok);
        frmEthDevices->btnConnectClick();
    }
    static bool MenusEnabled()
    {
        return frmMain->mnuFile->menuAction()->isEnabled()
            && frmMain->mnuTools->menuAction()->isEnabled()
            && frmMain->mnuHelp->menuAction()->isEnabled();
    }
    // The state every failed or ended connection must leave behind.
    static void ExpectDisconnected()
    {
        EXPECT_FALSE(frmMain->NetFinder->IsConnected());
        EXPECT_EQ(frmMain->windowTitle(), QString("Zentrol (Beta Release)"));
        EXPECT_FALSE(frmMain->grpLCD->isVisible());
        EXPECT_EQ(frmEthDevices->btnConnect->text(), QString("Connect"));
        EXPECT_TRUE(MenusEnabled());
        EXPECT_FALSE(frmMain->progressMain->isVisible());
        EXPECT_FALSE(frmMain->mnuDisconnect->isEnabled());
        EXPECT_TRUE(frmMain->pnlFile->text().isEmpty());
    }
    // A fresh recorder per test, so texts() holds only the current test's messages.
    MessageRecorder messages;
    static PrivateDirs *dirs;
    static LabSim *sim;
    static bool simStarted;
};
PrivateDirs *LabWindows::dirs = nullptr;
LabSim *LabWindows::sim = nullptr;
bool LabWindows::simStarted = false;

TEST_F(LabWindows, ConnectReadsBackTheInstrumentAndTheControlsDriveIt)
{
    ConnectTo("good");
    EXPECT_EQ(messages.texts(), QStringList{"Connected."});
    EXPECT_EQ(frmMain->windowTitle(), QString("Zentrol (Beta Release) - Connected to good"));
    EXPECT_TRUE(frmMain->grpLCD->isVisible() && frmMain->grpCommand->isVisible());
    EXPECT_TRUE(frmMain->mnuDisconnect->isEnabled());
    EXPECT_TRUE(MenusEnabled());
    EXPECT_FALSE(frmEthDevices->isVisible());
    EXPECT_EQ(frmEthDevices->btnConnect->text(), QString("Disconnect"));
    EXPECT_EQ(frmMain->NetFinder->Replies[0].State, 2);
    // From its first byte the instrument received exactly the login followed by the read-back.
    EXPECT_EQ(sim->Received("instrument.good"), kLogin + kReadBack);

    EXPECT_EQ(frmMain->trackLCD->value(), 12);
    EXPECT_EQ(frmMain->cboGenlock->currentText(), QString("Internal"));
    ASSERT_EQ(frmMain->cboPreset->count(), 6);
    EXPECT_EQ(frmMain->cboPreset->itemText(0), QString("Preset 1 - Colour Bars"));
    EXPECT_EQ(frmMain->cboPreset->currentIndex(), 0);
    EXPECT_EQ(frmMain->instrumentInfo.InstrumentType, QByteArray("VG7100"));
    EXPECT_EQ(frmMain->instrumentInfo.SerialNumber, QByteArray("4711"));
    EXPECT_EQ(frmMain->instrumentInfo.ModuleBootloaderVersion, QByteArray("1.05"));
    EXPECT_EQ(frmMain->instrumentInfo.SNTPEnabled, 1);

    // Each control sends exactly its command.
    const int before = sim->Received("instrument.good").size();
    frmMain->trackLCD->setValue(15);
    frmMain->cboGenlock->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so it is emitted by hand as a user's choice would.
    emit frmMain->cboGenlock->activated(2);
    frmMain->cboPreset->setCurrentIndex(2);
    emit frmMain->cboPreset->activated(2);
    frmMain->Button1->click();
    frmMain->editCMD->setText("DISP:CONT 3");
    frmMain->btnSend->click();
    frmMain->editCMD->setText("*IDN?");
    frmMain->btnSend->click();
    EXPECT_EQ(sim->Received("instrument.good").mid(before),
              QByteArray("DISP:CONT 15\nINP:GENL:INP A_B\nSYST:PRES:REC 3\n\fDISP:CONT 3\n*IDN?\n"));
    EXPECT_EQ(messages.texts().last(), QString("ORVENNE,VG7100,4711,V2.14"));
    // The query's reply appears as a message and the plain command adds none, leaving two
    // messages.
    EXPECT_EQ(messages.texts().size(), 2); // the plain command showed nothing

    const QStringList log = frmDebug->Lines();
    EXPECT_TRUE(log.filter("User connect. ").size() == 1);
    EXPECT_TRUE(log.contains("TX: DISP:CONT 15\n"));
    EXPECT_TRUE(log.contains("TX: \f"));
    // The RX line carries the reply followed by the elapsed time in mS.
    EXPECT_FALSE(log.filter(QRegularExpression("^RX: ORVENNE,VG7100,4711,V2.14 - [0-9.e-]+ mS\\.$")).isEmpty());

    frmMain->mnuDisconnectClick();
    ExpectDisconnected();
    // State is 2 while connected and back to 1 after disconnecting.
    EXPECT_EQ(frmMain->NetFinder->Replies[0].State, 1);
    EXPECT_EQ(frmDebug->Lines().filter("User disconnect. ").size(), 1);
    // The About facts outlive the connection.
    EXPECT_EQ(frmMain->instrumentInfo.InstrumentType, QByteArray("VG7100"));
}

TEST_F(LabWindows, ARefusedLoginIsReported)
{
    ConnectTo("strict", "admin", "wrong");
    EXPECT_EQ(messages.texts(), QStringList{"Incorrect username or password."});
    ExpectDisconnected();
}

TEST_F(LabWindows, ARefusedConnectionIsASocketReset)
{
    auto &table = frmMain->NetFinder->Replies;
    const int port = table[4].TelnetPort;
    // The port is restored before the checks, so a failing expectation does not leave entry 4
    // pointing at a closed port.
    table[4].TelnetPort = 2399; // nobody listens there
    ConnectTo("refusing");
    table[4].TelnetPort = port;
    EXPECT_EQ(messages.texts(), QStringList{"The socket was reset.\r\rPlease re-connect."});
    ExpectDisconnected();
}

TEST_F(LabWindows, ACancelledLoginLeavesEverythingAsItWas)
{
    // ok set to false cancels the login, which must show no message.
    ConnectTo("good", "", "", false);
    EXPECT_TRUE(messages.texts().isEmpty());
    ExpectDisconnected();
    EXPECT_TRUE(frmEthDevices->btnEthScan->isEnabled());
    EXPECT_FALSE(frmEthDevices->pnlConnect->isVisible());
}

TEST_F(LabWindows, ALongUserNameArrivesCutTo16Characters)
{
    const int before = sim->Received("instrument.strict").size();
    // The 26-letter name arrives as its first 16 letters followed by CR LF; the wrong password
    // ends disconnected.
    ConnectTo("strict", "abcdefghijklmnopqrstuvwxyz", "x");
    EXPECT_TRUE(sim->Received("instrument.strict").mid(before).startsWith("abcdefghijklmnop\r\n"));
    ExpectDisconnected();
}

TEST_F(LabWindows, ADropDuringTheReadBackResetsTheWindowsWithoutHanging)
{
    // The dropper drops the third preset-name query; the connection must fail within 8000 ms, and
    // preset 3 keeps the "Unknown" name.
    QElapsedTimer t;
    t.start();
    ConnectTo("dropper");
    EXPECT_LT(t.elapsed(), 8000); // the remaining stages fail at once
    EXPECT_EQ(messages.texts(), QStringList{"Could not connect.\r\rPlease try again."});
    ExpectDisconnected();
    EXPECT_EQ(frmMain->cboPreset->itemText(2), QString("Preset 3 - Unknown"));
}

TEST_F(LabWindows, AMuteInstrumentTimesOutEveryStageAndTheProgramStaysUsable)
{
    // Signals are blocked so setting 4 sends nothing; with no contrast answer from the mute
    // instrument the slider must still read 4 after connecting.
    frmMain->trackLCD->blockSignals(true);
    frmMain->trackLCD->setValue(4);
    frmMain->trackLCD->blockSignals(false);
    ConnectTo("mute");
    EXPECT_EQ(messages.texts(), QStringList{"Connected."});
    EXPECT_EQ(frmMain->trackLCD->value(), 4);
    EXPECT_EQ(frmMain->cboPreset->itemText(5), QString("Preset 6 - Unknown"));
    EXPECT_TRUE(MenusEnabled());
    frmMain->mnuDisconnectClick();
    ExpectDisconnected();
    // And a good instrument still connects afterwards.
    messages.shown.clear();
    ConnectTo("good");
    EXPECT_EQ(messages.texts(), QStringList{"Connected."});
    frmMain->mnuDisconnectClick();
}

} // namespace
