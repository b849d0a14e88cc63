/*
 * Runs whole firmware installs through installAndReport over a SerialLink against a simulator
 * process, then compares what the module logged and built with what was sent. The fixture swaps
 * the message box handler for one that records the last message and counts them, and the views
 * from RunRecord collect the status, percent, bar and spinner calls. Faults are chosen with
 * simulator arguments. The tests check the result code, the commands that reached the module, the
 * single closing message and that the port ends closed.
 */
#include "BootProtocol.h"
#include "FirmwareInstall.h"
#include "QtPrinters.h"
#include "ResultPrinters.h"
#include "SerialLink.h"
#include "SimModule.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only CR is written as "\r"; the commands compared here hold only printable text and CR, so no
// other byte needs escaping.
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
    const QString arm = escaped(armingText());
    // The five commands are the command-mode switch, arming, erase, arming again and program, so
    // the arming text appears twice.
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

    // Each view captures this record by pointer, so the record must outlive the run it is handed
    // to.
    InstallViews views()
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
        // The previous handler is kept and restored in TearDown, so tests that run later see it
        // again.
        m_previous
            = MessageBox::setHandler([this](MessageBox::Kind k, const QString &, const QString &t) {
                  m_run.kind = k;
                  m_run.text = t;
                  ++m_run.messages;
                  return MessageBox::Answer::Ok;
              });
    }
    void TearDown() override { MessageBox::setHandler(m_previous); }

    QString writeFile(const QByteArrayList &lines, const QByteArray &end = "\r\n")
    {
        QFile f(m_dir.filePath("fw.hex"));
        // EXPECT rather than ASSERT is used because a gtest ASSERT can only be used in a function
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &l : lines)
            f.write(l + end);
        return f.fileName();
    }

    InstallResult runAgainst(SimModule &sim, const QString &file)
    {
        EXPECT_TRUE(sim.started());
        // The link is opened on the simulator's pseudo-terminal before each run; the tests check
        // afterwards that installAndReport left it closed.
        EXPECT_TRUE(m_link.open(sim.portName()));
        return installAndReport(m_link, file, m_run.views());
    }

    QTemporaryDir m_dir;
    SerialLink m_link;
    RunRecord m_run;
    MessageBox::Handler m_previous;
};

TEST_F(InstallRun, ProgramsTheImageWithNPlusFiveCommands)
{
    // Six records starting at 0xFFC0 span 0xFFC0 to 0x1001F: four data records, an extended
    // address record, two data records and the end record, eight lines in all.
    const auto image = sampleImage(6); // crosses a 64 KiB boundary
    QByteArrayList lines = hexRecords(image);
    // With the empty line added there are nine lines, so 14 commands are expected.
    lines.insert(3, QByteArray()); // an empty line is sent as a lone CR
    SimModule sim;
    EXPECT_EQ(runAgainst(sim, writeFile(lines)), InstallResult::Success);

    QStringList expected = preamble();
    for (const QByteArray &l : lines)
        expected << escaped(l + '\r');
    EXPECT_EQ(sim.commands(), expected);
    EXPECT_EQ(sim.commands().size(), lines.size() + 5);
    EXPECT_EQ(sim.image(), image);

    EXPECT_EQ(m_run.status, (QStringList {"Installing Firmware...", "Done."}));
    // The bar starts at 0 of the line count, reaches the full count second to last, and is then
    // set back to 0.
    EXPECT_EQ(m_run.bar.first(), std::make_pair(0, int(lines.size())));
    EXPECT_EQ(m_run.bar.at(m_run.bar.size() - 2),
              std::make_pair(int(lines.size()), int(lines.size())));
    EXPECT_EQ(m_run.bar.last(), std::make_pair(0, int(lines.size()))) << "bar emptied on success";
    EXPECT_EQ(m_run.spinStarts, 1);
    EXPECT_EQ(m_run.spinStops, 1);
    EXPECT_EQ(m_run.messages, 1);
    EXPECT_EQ(m_run.kind, MessageBox::Kind::Information);
    EXPECT_TRUE(m_run.text.endsWith("mainframe.\r\rOK"));
    EXPECT_FALSE(m_link.isOpen()) << "every run ends with the port closed";
}

TEST_F(InstallRun, PercentageSequenceReachesOneHundred)
{
    const std::pair<int, QStringList> cases[] = {
        {4, {"0 %", "25 %", "50 %", "75 %", "100 %"}},
        {8, {"0 %", "12 %", "25 %", "38 %", "50 %", "62 %", "75 %", "88 %", "100 %"}},
    };
    for (const auto &[n, expected] : cases) {
        m_run = {};
        // n-1 data records from address 0 plus the end record give n lines; halves round to the
        // even number, as 1/8 gives "12 %" and 3/8 gives "38 %".
        const QByteArrayList lines = hexRecords(sampleImage(n - 1, 0));
        ASSERT_EQ(lines.size(), n);
        SimModule sim;
        EXPECT_EQ(runAgainst(sim, writeFile(lines)), InstallResult::Success);
        EXPECT_EQ(m_run.percent, expected) << n << " lines";
    }
}

TEST_F(InstallRun, LfOnlyFileWithoutFinalLineEndSendsEveryLine)
{
    const QByteArrayList lines = hexRecords(sampleImage(3, 0));
    QString file = writeFile(lines, "\n");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Dropping the last "\n" leaves the final record without a line end, yet it must still be
    // sent.
    f.resize(f.size() - 1);
    f.close();
    SimModule sim;
    EXPECT_EQ(runAgainst(sim, file), InstallResult::Success);
    EXPECT_EQ(sim.commands().size(), lines.size() + 5);
}

TEST_F(InstallRun, MissingAndEmptyFilesSendOnlyTheCommandModeSwitch)
{
    for (const bool empty : {false, true}) {
        m_run = {};
        // A file with no lines is treated like a missing one and ends with the same result.
        const QString file = empty ? writeFile({}) : m_dir.filePath("nowhere.hex");
        SimModule sim;
        EXPECT_EQ(runAgainst(sim, file), InstallResult::FileNotFound);
        // Only the command-mode switch reaches the module, so the switch goes out before the file
        // is read.
        EXPECT_EQ(sim.commands(), QStringList {"@AT+++\\r"});
        EXPECT_EQ(m_run.kind, MessageBox::Kind::Error);
        EXPECT_TRUE(m_run.text.startsWith("The file \"" + file + "\" was not found.")) << empty;
        // The message ends with the module's answer to +++, not with any file text.
        EXPECT_TRUE(m_run.text.endsWith("IOFW_LOAD_FILE_NOT_FOUND\r\rOK")) << "answer to +++";
        EXPECT_EQ(m_run.spinStops, 1);
        EXPECT_FALSE(m_link.isOpen());
    }
}

TEST_F(InstallRun, StartingOnAClosedPortEndsWithAPortError)
{
    const QString file = writeFile(hexRecords(sampleImage(2, 0)));
    // m_link is never opened in this test, and no simulator is started.
    EXPECT_EQ(installAndReport(m_link, file, m_run.views()), InstallResult::PortError);
    EXPECT_EQ(m_run.kind, MessageBox::Kind::Error);
    EXPECT_TRUE(m_run.text.startsWith("An error was encountered while updating the I/O Firmware."));
    EXPECT_TRUE(m_run.text.contains(m_link.failureText()));
    // A non-empty failure text keeps the contains check above from passing on an empty string.
    EXPECT_FALSE(m_link.failureText().isEmpty());
    EXPECT_EQ(m_run.spinStops, 1);
}

TEST_F(InstallRun, RunGoesOnWhateverTheCommandModeAnswerWas)
{
    const QByteArrayList lines = hexRecords(sampleImage(2, 0));
    // The module answers the command-mode switch with Not OK, and the run still succeeds.
    SimModule sim({"--fault", "enter=notok"});
    EXPECT_EQ(runAgainst(sim, writeFile(lines)), InstallResult::Success);
}

TEST_F(InstallRun, AnswersSplitIntoSingleBytesStillProgram)
{
    const auto image = sampleImage(3, 0);
    SimModule sim({"--split"});
    EXPECT_EQ(runAgainst(sim, writeFile(hexRecords(image))), InstallResult::Success);
    EXPECT_EQ(sim.image(), image);
}

// The module hangs up: the run ends with a port error whose reason is the event itself, not
// whatever error code the system last left behind. On a pseudo-terminal the hang-up also takes
// the device away, and the reason says so, the same on every run and at every step.
const QString PortErrorText
    = QStringLiteral("An error was encountered while updating the I/O Firmware.\r\r");
const QString LineGone = QStringLiteral(
    "The serial line was closed: the port's device has disappeared from the system.");

TEST_F(InstallRun, AHangUpIsReportedAsTheClosedLineTheSameEveryTime)
{
    const QByteArrayList lines = hexRecords(sampleImage(5, 0));
    const QString file = writeFile(lines);
    // close: the line goes instead of the answer, and the loader is waiting to read;
    // thenclose: the answer is read, then the line goes, and the next command is written to it.
    const char *steps[] = {
        "enter=close", "arm1=close",      "erase=close",     "prg=close",
        "line3=close", "enter=thenclose", "line2=thenclose",
    };
    for (const char *step : steps) {
        for (int run = 1; run <= 3; ++run) {
            // m_run is reset each run, so the message count and text belong to this run only.
            m_run = {};
            SimModule sim({"--fault", step});
            EXPECT_EQ(runAgainst(sim, file), InstallResult::PortError) << step << " run " << run;
            EXPECT_EQ(m_link.failureText(), LineGone) << step << " run " << run;
            EXPECT_EQ(m_run.messages, 1);
            EXPECT_EQ(m_run.kind, MessageBox::Kind::Error);
            EXPECT_TRUE(m_run.text.startsWith(PortErrorText + LineGone + "\r\r"))
                << step << " run " << run << ": " << m_run.text.toStdString();
            EXPECT_FALSE(m_link.isOpen());
        }
    }
}

// Each ordered fault stops the run at its step with its own code; nothing after that step
// reaches the module, and the message ends with the module's last answer.
struct FaultCase
{
    const char *name;
    QStringList simArgs;
    InstallResult result;
    int commandsSent; // 5 + the lines that went out
    QByteArray lastAnswer;
    // When set, the third line is replaced by a record whose data is shorter than its length field
    // says.
    bool brokenThirdRecord = false;
};

class InstallFault : public InstallRun, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(InstallFault, StopsWithItsCode)
{
    const FaultCase &c = GetParam();
    QByteArrayList lines = hexRecords(sampleImage(5, 0));
    if (c.brokenThirdRecord)
        lines[2] = ":10000000FFFF"; // the module refuses it
    SimModule sim(c.simArgs);
    EXPECT_EQ(runAgainst(sim, writeFile(lines)), c.result);
    EXPECT_EQ(sim.commands().size(), c.commandsSent) << sim.commands().join(' ').toStdString();
    // resultMessage with an empty file name builds the expected message; a PortError message holds
    // the link's failure text, so for it only the kind and the ending are compared.
    const InstallOutcome expected = resultMessage(c.result, "", c.lastAnswer);
    EXPECT_EQ(m_run.messages, 1);
    EXPECT_EQ(m_run.kind, expected.kind);
    if (c.result != InstallResult::PortError) {
        EXPECT_EQ(m_run.text, expected.text);
    }
    EXPECT_TRUE(m_run.text.endsWith(QString::fromLatin1(c.lastAnswer)));
    // A failed run may set a status but never ends on "Done.".
    EXPECT_TRUE(m_run.status.isEmpty() || m_run.status.last() != "Done.");
    EXPECT_EQ(m_run.spinStops, 1);
    EXPECT_FALSE(m_link.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InstallFault,
    ::testing::Values(
        FaultCase {
            "FirstArmingUnanswered", {"--fault", "arm1=silent"}, InstallResult::EraseError, 2, ""},
        FaultCase {"FirstArmingRefused",
                   {"--fault", "arm1=notok"},
                   InstallResult::EraseError,
                   2,
                   "Not OK"},
        FaultCase {
            "WrongArmingCode", {"--arm-code", "00000000"}, InstallResult::EraseError, 2, "Not OK"},
        FaultCase {"EraseRefused", {"--fault", "erase=nak"}, InstallResult::EraseError, 3, "ERR 7"},
        FaultCase {"SecondArmingRefused",
                   {"--fault", "arm2=notok"},
                   InstallResult::NotBootMode,
                   4,
                   "Not OK"},
        FaultCase {"ProgramRefused", {"--fault", "prg=bare"}, InstallResult::NotBootMode, 5, ""},
        FaultCase {
            "LineAnsweredNotOk", {"--fault", "line2=nak"}, InstallResult::LoadUnknown, 7, "ERR 7"},
        FaultCase {"LineAnsweredWithBareLineEnd",
                   {"--fault", "line2=bare"},
                   InstallResult::LoadUnknown,
                   7,
                   ""},
        FaultCase {"BytesAfterTheLineEnd",
                   {"--fault", "line2=trailing"},
                   InstallResult::LoadUnknown,
                   7,
                   "OK\r\nZZ"},
        FaultCase {
            "BrokenRecordRefusedByTheModule", {}, InstallResult::LoadUnknown, 8, "Not OK", true},
        FaultCase {"LineUnanswered", {"--fault", "line3=silent"}, InstallResult::Timeout, 8, ""},
        FaultCase {
            "LineClosedMidRun", {"--fault", "line3=close"}, InstallResult::PortError, 8, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
