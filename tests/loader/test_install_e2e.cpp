#include "BootProtocol.h"
#include "FirmwareInstall.h"
#include "SerialLink.h"
#include "SimModule.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString escaped(const QByteArray &command)
{
    QString out;
    for (char c : command)
        out += c == '\r' ? QStringLiteral("\\r") : QString(QLatin1Char(c));
    return out;
}

// The first five commands of every run that gets as far as the lines.
QStringList preamble()
{
    const QString arm = escaped(ArmingText());
    return {"@AT+++\\r", arm, "@ATErase\\r", arm, "@ATPrg\\r"};
}

// Records what a run shows and what message it ends with.
struct RunRecord
{
    QStringList status, percent;
    QList<std::pair<int, int>> bar;
    int spinStarts = 0, spinStops = 0;
    MessageBox::Kind kind {};
    QString text;
    int messages = 0;

    InstallViews Views()
    {
        return {[this](const QString &t) { status << t; },
                [this](const QString &t) { percent << t; },
                [this](int p, int m) {
                    bar.append({p, m});
                },
                [this] { ++spinStarts; }, [this] { ++spinStops; }};
    }
};

class InstallRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous
            = MessageBox::setHandler([this](MessageBox::Kind k, const QString &, const QString &t) {
                  run.kind = k;
                  run.text = t;
                  ++run.messages;
                  return MessageBox::Answer::Ok;
              });
    }
    void TearDown() override { MessageBox::setHandler(previous); }

    QString writeFile(const QByteArrayList &lines, const QByteArray &end = "\r\n")
    {
        QFile f(dir.filePath("fw.hex"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &l : lines)
            f.write(l + end);
        return f.fileName();
    }

    int runAgainst(SimModule &sim, const QString &file)
    {
        EXPECT_TRUE(sim.Started());
        EXPECT_TRUE(link.Open(sim.PortName));
        return InstallAndReport(link, file, run.Views());
    }

    QTemporaryDir dir;
    SerialLink link;
    RunRecord run;
    MessageBox::Handler previous;
};

TEST_F(InstallRun, ProgramsTheImageWithNPlusFiveCommands)
{
    const auto image = SampleImage(6); // crosses a 64 KiB boundary
    QByteArrayList lines = HexRecords(image);
    lines.insert(3, QByteArray()); // an empty line is sent as a lone CR
    SimModule sim;
    EXPECT_EQ(runAgainst(sim, writeFile(lines)), IOFW_OK);

    QStringList expected = preamble();
    for (const QByteArray &l : lines)
        expected << escaped(l + '\r');
    EXPECT_EQ(sim.Commands(), expected);
    EXPECT_EQ(sim.Commands().size(), lines.size() + 5);
    EXPECT_EQ(sim.Image(), image);

    EXPECT_EQ(run.status, (QStringList {"Installing Firmware...", "Done."}));
    EXPECT_EQ(run.bar.first(), std::make_pair(0, int(lines.size())));
    EXPECT_EQ(run.bar.at(run.bar.size() - 2), std::make_pair(int(lines.size()), int(lines.size())));
    EXPECT_EQ(run.bar.last(), std::make_pair(0, int(lines.size()))) << "bar emptied on success";
    EXPECT_EQ(run.spinStarts, 1);
    EXPECT_EQ(run.spinStops, 1);
    EXPECT_EQ(run.messages, 1);
    EXPECT_EQ(run.kind, MessageBox::Kind::Information);
    EXPECT_TRUE(run.text.endsWith("mainframe.\r\rOK"));
    EXPECT_FALSE(link.IsOpen()) << "every run ends with the port closed";
}

TEST_F(InstallRun, PercentageSequenceReachesOneHundred)
{
    const std::pair<int, QStringList> cases[] = {
        {4, {"0 %", "25 %", "50 %", "75 %", "100 %"}},
        {8, {"0 %", "12 %", "25 %", "38 %", "50 %", "62 %", "75 %", "88 %", "100 %"}},
    };
    for (const auto &[n, expected] : cases) {
        run = {};
        const QByteArrayList lines = HexRecords(SampleImage(n - 1, 0));
        ASSERT_EQ(lines.size(), n);
        SimModule sim;
        EXPECT_EQ(runAgainst(sim, writeFile(lines)), IOFW_OK);
        EXPECT_EQ(run.percent, expected) << n << " lines";
    }
}

TEST_F(InstallRun, LfOnlyFileWithoutFinalLineEndSendsEveryLine)
{
    const QByteArrayList lines = HexRecords(SampleImage(3, 0));
    QString file = writeFile(lines, "\n");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() - 1);
    f.close();
    SimModule sim;
    EXPECT_EQ(runAgainst(sim, file), IOFW_OK);
    EXPECT_EQ(sim.Commands().size(), lines.size() + 5);
}

TEST_F(InstallRun, MissingAndEmptyFilesSendOnlyTheCommandModeSwitch)
{
    for (const bool empty : {false, true}) {
        run = {};
        const QString file = empty ? writeFile({}) : dir.filePath("nowhere.hex");
        SimModule sim;
        EXPECT_EQ(runAgainst(sim, file), IOFW_LOAD_FILE_NOT_FOUND);
        EXPECT_EQ(sim.Commands(), QStringList {"@AT+++\\r"});
        EXPECT_EQ(run.kind, MessageBox::Kind::Error);
        EXPECT_TRUE(run.text.startsWith("The file \"" + file + "\" was not found.")) << empty;
        EXPECT_TRUE(run.text.endsWith("IOFW_LOAD_FILE_NOT_FOUND\r\rOK")) << "answer to +++";
        EXPECT_EQ(run.spinStops, 1);
        EXPECT_FALSE(link.IsOpen());
    }
}

TEST_F(InstallRun, StartingOnAClosedPortEndsWithAPortError)
{
    const QString file = writeFile(HexRecords(SampleImage(2, 0)));
    EXPECT_EQ(InstallAndReport(link, file, run.Views()), IOFW_PORT_ERROR);
    EXPECT_EQ(run.kind, MessageBox::Kind::Error);
    EXPECT_TRUE(run.text.startsWith("An error was encountered while updating the I/O Firmware."));
    EXPECT_TRUE(run.text.contains(link.PortErrorText()));
    EXPECT_FALSE(link.PortErrorText().isEmpty());
    EXPECT_EQ(run.spinStops, 1);
}

TEST_F(InstallRun, RunGoesOnWhateverTheCommandModeAnswerWas)
{
    const QByteArrayList lines = HexRecords(SampleImage(2, 0));
    SimModule sim({"--fault", "enter=notok"});
    EXPECT_EQ(runAgainst(sim, writeFile(lines)), IOFW_OK);
}

TEST_F(InstallRun, AnswersSplitIntoSingleBytesStillProgram)
{
    const auto image = SampleImage(3, 0);
    SimModule sim({"--split"});
    EXPECT_EQ(runAgainst(sim, writeFile(HexRecords(image))), IOFW_OK);
    EXPECT_EQ(sim.Image(), image);
}

// Each ordered fault stops the run at its step with its own code; nothing after that step
// reaches the module, and the message ends with the module's last answer.
struct FaultCase
{
    const char *name;
    QStringList simArgs;
    int code;
    int commandsSent; // 5 + the lines that went out
    QByteArray lastAnswer;
    bool brokenThirdRecord = false;
};

class InstallFault : public InstallRun, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(InstallFault, StopsWithItsCode)
{
    const FaultCase &c = GetParam();
    QByteArrayList lines = HexRecords(SampleImage(5, 0));
    if (c.brokenThirdRecord)
        lines[2] = ":10000000FFFF"; // the module refuses it
    SimModule sim(c.simArgs);
    EXPECT_EQ(runAgainst(sim, writeFile(lines)), c.code);
    EXPECT_EQ(sim.Commands().size(), c.commandsSent) << sim.Commands().join(' ').toStdString();
    const InstallOutcome expected = ResultMessage(c.code, "", c.lastAnswer);
    EXPECT_EQ(run.messages, 1);
    EXPECT_EQ(run.kind, expected.Kind);
    if (c.code != IOFW_PORT_ERROR) {
        EXPECT_EQ(run.text, expected.Text);
    }
    EXPECT_TRUE(run.text.endsWith(QString::fromLatin1(c.lastAnswer)));
    EXPECT_TRUE(run.status.isEmpty() || run.status.last() != "Done.");
    EXPECT_EQ(run.spinStops, 1);
    EXPECT_FALSE(link.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InstallFault,
    ::testing::Values(
        FaultCase {
            "FirstArmingUnanswered", {"--fault", "arm1=silent"}, IOFW_FLASH_ERASE_ERROR, 2, ""},
        FaultCase {
            "FirstArmingRefused", {"--fault", "arm1=notok"}, IOFW_FLASH_ERASE_ERROR, 2, "Not OK"},
        FaultCase {
            "WrongArmingCode", {"--arm-code", "00000000"}, IOFW_FLASH_ERASE_ERROR, 2, "Not OK"},
        FaultCase {"EraseRefused", {"--fault", "erase=nak"}, IOFW_FLASH_ERASE_ERROR, 3, "ERR 7"},
        FaultCase {
            "SecondArmingRefused", {"--fault", "arm2=notok"}, IOFW_NOT_BOOTMODE, 4, "Not OK"},
        FaultCase {"ProgramRefused", {"--fault", "prg=bare"}, IOFW_NOT_BOOTMODE, 5, ""},
        FaultCase {"LineAnsweredNotOk", {"--fault", "line2=nak"}, IOFW_LOAD_UNKNOWN, 7, "ERR 7"},
        FaultCase {
            "LineAnsweredWithBareLineEnd", {"--fault", "line2=bare"}, IOFW_LOAD_UNKNOWN, 7, ""},
        FaultCase {"BytesAfterTheLineEnd",
                   {"--fault", "line2=trailing"},
                   IOFW_LOAD_UNKNOWN,
                   7,
                   "OK\r\nZZ"},
        FaultCase {"BrokenRecordRefusedByTheModule", {}, IOFW_LOAD_UNKNOWN, 8, "Not OK", true},
        FaultCase {"LineUnanswered", {"--fault", "line3=silent"}, IOFW_ERROR_TIMEOUT, 8, ""},
        FaultCase {"LineClosedMidRun", {"--fault", "line3=close"}, IOFW_PORT_ERROR, 8, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
