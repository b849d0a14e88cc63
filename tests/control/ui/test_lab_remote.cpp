// End to end in the lab: the program runs offscreen and is driven through its remote-control
// socket, by the client code and by zentrol-cmd, against simulated instruments.
#include "DebugLogWindow.h"
#include "FindWidget.h"
#include "InstrumentLink.h"
#include "LabSim.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "ProgramUnderTest.h"
#include "RemoteControlServer.h"
#include "RemoteTestClient.h"

#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const char *const Password = "s3cret-pw";
const QByteArray Identity = "ORVENNE,VG7100,4711,V2.14";

const char *const Instruments = R"(
[instrument.good]
ip=192.168.10.31
name=good
user=admin
password=s3cret-pw
serial=4711
iface=sa0
fault=slow=*IDN?:400
fault=slow=DISP:CONT?:400

[instrument.other]
ip=192.168.10.32
name=other
iface=sa0

[instrument.strict]
ip=192.168.10.33
name=strict
user=admin
password=s3cret-pw
iface=sa0

[instrument.refusing]
ip=192.168.10.34
name=refusing
iface=sa0
)";

class LabRemote : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!LabSim::inLab())
            return;
        home = new QTemporaryDir;
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "HOME"})
            qputenv(name, home->path().toLocal8Bit());
        MessageBox::setHandler([](MessageBox::Kind, const QString &, const QString &text) {
            boxes << text;
            return MessageBox::Answer::Ok;
        });
        for (int host = 31; host <= 33; ++host)
            LabSim::addAddress(QStringLiteral("192.168.10.%1/24").arg(host), "sa0");
        sim = new LabSim;
        started = sim->start(Instruments);
        // Present only after the simulator failed to listen on it: a connect is refused.
        LabSim::addAddress("192.168.10.34/24", "sa0");
        createProgram();
    }
    static void TearDownTestSuite()
    {
        if (!sim)
            return;
        destroyProgram();
        delete sim;
        delete home;
    }
    void SetUp() override
    {
        if (!LabSim::inLab())
            GTEST_SKIP() << "not inside the lab";
        ASSERT_TRUE(started) << sim->output().toStdString();
    }
    void TearDown() override
    {
        if (LabSim::inLab()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
        }
        boxes.clear();
    }

    static uint32_t connectGood()
    {
        return askCodes({QByteArray("CONNECT|192.168.10.31|admin|") + Password}).value(0);
    }
    static InstrumentLink *finder() { return program()->link(); }
    static QByteArray received(const char *section) { return sim->received(section); }

    struct Result
    {
        int exitCode = -1;
        QByteArray out, err;
    };
    static Result zentrolCmd(const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        p.start(ZENTROL_CMD_PATH, args);
        p.write(input);
        p.closeWriteChannel();
        Wait::until([&] { return p.state() == QProcess::NotRunning; }, 6000);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(1000);
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput(), p.readAllStandardError()};
    }

    static inline QTemporaryDir *home = nullptr;
    static inline LabSim *sim = nullptr;
    static inline bool started = false;
    static inline QStringList boxes;
};

TEST_F(LabRemote, ConnectsByAddressThenFindsNoInstrumentForAnotherAddress)
{
    ASSERT_EQ(connectGood(), 200u);
    EXPECT_TRUE(finder()->isConnected());
    EXPECT_EQ(finder()->ipAddress(finder()->selected()), QString("192.168.10.31"));
    EXPECT_EQ(program()->mainWindow()->windowTitle(),
              QString("Zentrol (Beta Release) - Connected to good"));
    EXPECT_EQ(child<QLabel>(program()->mainWindow(), "statusLabel")->text(),
              QString("Connecting... (Command line)"));
    EXPECT_TRUE(program()->mainWindow()->isEnabled());
    // The read-back hides the control groups and a remote connect does not show them again.
    EXPECT_FALSE(child<QGroupBox>(program()->mainWindow(), "contrastGroup")
                     ->isVisibleTo(program()->mainWindow()));
    EXPECT_TRUE(
        received("instrument.good").startsWith(QByteArray("admin\r\n") + Password + "\r\n\r\r\r"));

    // The address is compared as text: a leading zero names no instrument.
    EXPECT_EQ(askCodes({"CONNECT|192.168.10.031|admin|x"}), QList<uint32_t> {201});
    EXPECT_TRUE(finder()->isConnected());
    EXPECT_TRUE(program()->mainWindow()->isEnabled());
}

TEST_F(LabRemote, AConnectWhileConnectedStillSearchesAndSelects)
{
    if (!finder()->isConnected()) {
        ASSERT_EQ(connectGood(), 200u);
    }
    EXPECT_EQ(askCodes({"CONNECT|192.168.10.32|admin|x"}), QList<uint32_t> {202});
    EXPECT_EQ(finder()->ipAddress(finder()->selected()), QString("192.168.10.32"));
    EXPECT_TRUE(finder()->isConnected());
    EXPECT_TRUE(received("instrument.other").isEmpty());

    EXPECT_EQ(askCodes({"DISCONNECT", "DISCONNECT", "CMD|*IDN?"}),
              (QList<uint32_t> {205, 206, 205}));
    EXPECT_FALSE(finder()->isConnected());
}

TEST_F(LabRemote, AQueryKeepsItsAnswerForAtomAndACommandDoesNot)
{
    if (!finder()->isConnected()) {
        ASSERT_EQ(connectGood(), 200u);
    }
    const qsizetype before = received("instrument.good").size();
    AsyncAsk ask(
        {"CMD|*IDN?", "ATOM", "ATOM", "CMD|DISP:CONT 7", "ATOM", "CMD|" + QByteArray(251, 'x')});
    ASSERT_TRUE(ask.wait()) << ask.error.toStdString();
    ASSERT_EQ(ask.replies.size(), 6);
    EXPECT_EQ(ask.replies[0].code, 208u);
    EXPECT_GE(ask.replies[1].code, 0xC000u);
    EXPECT_EQ(ask.replies[1].text, Identity);
    EXPECT_GE(ask.replies[2].code, 0xC000u);
    EXPECT_EQ(ask.replies[2].text, Identity); // asked again, still there
    EXPECT_EQ(ask.replies[3].code, 207u);
    EXPECT_EQ(ask.replies[4].code, 0u); // a plain command empties the kept answer
    EXPECT_TRUE(ask.replies[4].text.isEmpty());
    EXPECT_EQ(ask.replies[5].code, 413u);
    EXPECT_TRUE(program()->remoteControl()->lastAnswer().isEmpty());
    // Exactly these bytes, and nothing of the refused text.
    EXPECT_EQ(received("instrument.good").mid(before), QByteArray("*IDN?\nDISP:CONT 7\n"));
}

TEST_F(LabRemote, TwoClientsAtOnceEachGetTheirOwnAnswer)
{
    if (!finder()->isConnected()) {
        ASSERT_EQ(connectGood(), 200u);
    }
    ASSERT_EQ(askCodes({"CMD|DISP:CONT 5"}), QList<uint32_t> {207});
    // Both queries are slow: the second arrives while the first waits, and is queued.
    AsyncAsk a({"CMD|*IDN?", "ATOM"});
    AsyncAsk b({"CMD|DISP:CONT?", "ATOM"});
    ASSERT_TRUE(Wait::until([&] { return a.done() && b.done(); }, 6000));
    ASSERT_EQ(a.replies.size(), 2) << a.error.toStdString();
    ASSERT_EQ(b.replies.size(), 2) << b.error.toStdString();
    EXPECT_EQ(a.replies[0].code, 208u);
    EXPECT_EQ(a.replies[1].text, Identity);
    EXPECT_EQ(b.replies[0].code, 208u);
    EXPECT_EQ(b.replies[1].text, QByteArray("5"));
    // One at a time: each query went out whole after the other had its answer.
    // (The plain command may reach the instrument's log after its reply reached us.)
    const QByteArray all = received("instrument.good");
    const QByteArray sent = all.mid(all.lastIndexOf("DISP:CONT 5\n") + 12);
    EXPECT_TRUE(sent == "*IDN?\nDISP:CONT?\n" || sent == "DISP:CONT?\n*IDN?\n") << sent.constData();
}

TEST_F(LabRemote, ARefusedLoginAndARefusedConnectionLeaveTheProgramDisconnected)
{
    askCodes({"DISCONNECT"});
    const QString title = program()->mainWindow()->windowTitle();
    EXPECT_EQ(askCodes({"CONNECT|192.168.10.33|admin|wrong-secret"}), QList<uint32_t> {203});
    EXPECT_FALSE(finder()->isConnected());
    EXPECT_EQ(askCodes({"CONNECT|192.168.10.34|admin|x"}), QList<uint32_t> {204});
    EXPECT_FALSE(finder()->isConnected());
    EXPECT_TRUE(program()->mainWindow()->isEnabled());
    EXPECT_EQ(program()->mainWindow()->windowTitle(), title);
    // No password, right or wrong, reached the debug log.
    const QString log = program()->debugLog()->lines().join('\n');
    EXPECT_FALSE(log.contains("wrong-secret"));
    EXPECT_FALSE(log.contains(Password));
}

// An accepted configuration empties the table; when that happens while a script's connect waits,
// the script is told the connect failed and the program carries on.
TEST_F(LabRemote, ATableEmptiedDuringAConnectEndsItWithACode)
{
    askCodes({"DISCONNECT"});
    // Stage 2 asks the slow "*IDN?": the table goes inside that wait, as the dialog's answer would.
    const QMetaObject::Connection hook = QObject::connect(
        program()->session(), &InstrumentSession::readBackStep, finder(), [](int step) {
            if (step == 2)
                QTimer::singleShot(0, finder(), &InstrumentLink::clearEntries);
        });
    const QList<uint32_t> codes = askCodes({QByteArray("CONNECT|192.168.10.31|admin|") + Password});
    QObject::disconnect(hook);
    EXPECT_EQ(codes, QList<uint32_t> {204});
    EXPECT_EQ(finder()->entryCount(), 0);
    EXPECT_FALSE(finder()->isConnected());
    EXPECT_TRUE(program()->mainWindow()->isEnabled());
    EXPECT_EQ(program()->mainWindow()->windowTitle(), QString("Zentrol (Beta Release)"));

    // Still usable: the next connect searches afresh and gets through.
    ASSERT_EQ(connectGood(), 200u);
    EXPECT_TRUE(finder()->isConnected());
    EXPECT_EQ(askCodes({"DISCONNECT"}), QList<uint32_t> {205});
}

TEST_F(LabRemote, AScriptDrivesTheInstrumentWithZentrolCmdAlone)
{
    zentrolCmd({"disconnect"});
    const qsizetype start = received("instrument.good").size();
    const Result connect
        = zentrolCmd({"connect", "192.168.10.31", "--user", "admin", "--password-stdin"},
                     QByteArray(Password) + "\n");
    ASSERT_EQ(connect.exitCode, 0) << connect.err.constData();
    EXPECT_FALSE((connect.out + connect.err).contains(Password));
    EXPECT_TRUE(received("instrument.good")
                    .mid(start)
                    .startsWith(QByteArray("admin\r\n") + Password + "\r\n\r\r\r"));

    const qsizetype connected = received("instrument.good").size();
    const Result idn = zentrolCmd({"cmd", "*IDN?"});
    EXPECT_EQ(idn.exitCode, 0) << idn.err.constData();
    EXPECT_EQ(idn.out, Identity + "\n");
    const Result contrast = zentrolCmd({"cmd", "DISP:CONT 9"});
    EXPECT_EQ(contrast.exitCode, 0) << contrast.err.constData();
    EXPECT_TRUE(contrast.out.isEmpty());
    EXPECT_EQ(zentrolCmd({"disconnect"}).exitCode, 0);
    EXPECT_EQ(received("instrument.good").mid(connected), QByteArray("*IDN?\nDISP:CONT 9\n"));

    // Failures end non-zero with one line that says why.
    const Result again = zentrolCmd({"disconnect"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err,
              QByteArray("zentrol-cmd: disconnect: there was no connection (code 206)\n"));
    const Result raw = zentrolCmd({"raw", "CMD|*IDN?"});
    EXPECT_EQ(raw.exitCode, 1);
    EXPECT_EQ(raw.out, QByteArray("205\n"));
}

} // namespace
