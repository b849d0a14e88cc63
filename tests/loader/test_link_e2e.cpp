/*
 * Runs SerialLink against a SimModule reached through a pseudo-terminal, whose command-line
 * arguments choose how the simulated module answers or fails. Each test starts the simulator,
 * asserts that it started and that the port opened, then drives one exchange; those asserts come
 * first because every later call needs the open line. The cases cover how enterCommandMode sorts
 * answers, what leaveCommandMode sends and keeps, how a missing or hung-up port is reported, and
 * how discardAnswer drops a pending line.
 */
#include "QtPrinters.h"
#include "ResultPrinters.h"
#include "SerialLink.h"
#include "SimModule.h"
#include "Wait.h"

#include <gtest/gtest.h>

namespace {

// One row of the command-mode table: name becomes the test's name through the generator lambda,
// simArgs go to the simulator, and answer is what enterCommandMode must return.
struct ModeCase
{
    const char *name;
    QStringList simArgs;
    CommandModeAnswer answer;
};

class CommandModeOverPty : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(CommandModeOverPty, ClassifiesTheModulesAnswer)
{
    SimModule sim(GetParam().simArgs);
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName())) << "a pseudo-terminal refusing DTR/RTS must still open";
    EXPECT_EQ(link.enterCommandMode(), GetParam().answer);
}

// SingleBytes and LfCr still give Ok, so an answer that arrives a byte at a time, or ends in LF
// then CR, is assembled and accepted. An empty line, other text or a closed line gives Unknown,
// and only silence gives Timeout.
INSTANTIATE_TEST_SUITE_P(
    Answers, CommandModeOverPty,
    ::testing::Values(
        ModeCase {"Ok", {}, CommandModeAnswer::Ok},
        ModeCase {"NotOk", {"--fault", "enter=notok"}, CommandModeAnswer::NotOk},
        ModeCase {"OtherText", {"--fault", "enter=nak"}, CommandModeAnswer::Unknown},
        ModeCase {"BareLineEnd", {"--fault", "enter=bare"}, CommandModeAnswer::Unknown},
        ModeCase {"SingleBytes", {"--fault", "enter=split"}, CommandModeAnswer::Ok},
        ModeCase {"LfCr", {"--fault", "enter=lfcr"}, CommandModeAnswer::Ok},
        ModeCase {"LineClosed", {"--fault", "enter=close"}, CommandModeAnswer::Unknown},
        ModeCase {"NoAnswer", {"--fault", "enter=silent"}, CommandModeAnswer::Timeout}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SerialLink, LeaveSendsItsOwnCommand)
{
    SimModule sim;
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName()));
    EXPECT_EQ(link.leaveCommandMode(), CommandModeAnswer::Ok);
    // The simulator logs each command with its carriage return written as a backslash and r, so
    // this is @AT--- followed by CR.
    EXPECT_EQ(sim.commands(), QStringList {"@AT---\\r"});
    EXPECT_EQ(link.answer(), "OK") << "the last answer stays until the next exchange";
}

TEST(SerialLink, MissingPortDoesNotOpenAndClosedPortFailsQuickly)
{
    SerialLink link;
    // Once opening fails, each later call must fail at once rather than wait out its polls, and
    // enterCommandMode reports Unknown, not Timeout.
    EXPECT_FALSE(link.open("/dev/no-such-port"));
    EXPECT_EQ(link.enterCommandMode(), CommandModeAnswer::Unknown);
    EXPECT_FALSE(link.sendCommand("@ATErase", true));
    EXPECT_TRUE(link.portFailed());
    EXPECT_FALSE(link.waitForLine(0));
}

// A hang-up is reported as what it is, the same each time, whichever error code the system
// last left behind.
TEST(SerialLink, AHangUpNamesTheClosedLineAndTheVanishedDevice)
{
    const QString expected = QStringLiteral(
        "The serial line was closed: the port's device has disappeared from the system.");
    // Three fresh simulators in a row show that the text does not vary from run to run.
    for (int run = 1; run <= 3; ++run) {
        SimModule sim({"--fault", "enter=close"});
        ASSERT_TRUE(sim.started());
        SerialLink link;
        ASSERT_TRUE(link.open(sim.portName()));
        EXPECT_EQ(link.enterCommandMode(), CommandModeAnswer::Unknown);
        EXPECT_TRUE(link.portFailed());
        EXPECT_EQ(link.failureText(), expected) << "run " << run;
        EXPECT_FALSE(link.write("@AT+++\r")) << "a failed port stays failed";
        EXPECT_EQ(link.failureText(), expected) << "the first reason stays";
    }
    // The answer is read, then the line goes; with no event handled in between, the hang-up is
    // met by the next write rather than by a read, and reads the same.
    for (int run = 1; run <= 3; ++run) {
        SimModule sim({"--fault", "enter=thenclose"});
        ASSERT_TRUE(sim.started());
        SerialLink link;
        ASSERT_TRUE(link.open(sim.portName()));
        EXPECT_EQ(link.enterCommandMode(), CommandModeAnswer::Ok);
        Wait::sleep(100);
        EXPECT_FALSE(link.write("@ATVER\r"));
        EXPECT_TRUE(link.portFailed());
        EXPECT_EQ(link.failureText(), expected) << "run " << run;
    }
}

TEST(SerialLink, ClearReceiveDropsAnUnclaimedAnswer)
{
    SimModule sim;
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName()));
    ASSERT_TRUE(link.write("@AT+++\r"));
    // The line is received but left unclaimed before discardAnswer runs, so both the answer and
    // the received flag must be cleared.
    ASSERT_TRUE(link.waitForLine(SerialLink::AnswerPolls));
    link.discardAnswer();
    EXPECT_TRUE(link.answer().isEmpty());
    EXPECT_FALSE(link.lineReceived());
}

} // namespace
