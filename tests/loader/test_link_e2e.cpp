#include "ResultPrinters.h"
#include "SerialLink.h"
#include "SimModule.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(sim.commands(), QStringList {"@AT---\\r"});
    EXPECT_EQ(link.answer(), "OK") << "the last answer stays until the next exchange";
}

TEST(SerialLink, MissingPortDoesNotOpenAndClosedPortFailsQuickly)
{
    SerialLink link;
    EXPECT_FALSE(link.open("/dev/no-such-port"));
    EXPECT_EQ(link.enterCommandMode(), CommandModeAnswer::Unknown);
    EXPECT_FALSE(link.sendCommand("@ATErase", true));
    EXPECT_TRUE(link.portFailed());
    EXPECT_FALSE(link.waitForLine(0));
}

TEST(SerialLink, ClearReceiveDropsAnUnclaimedAnswer)
{
    SimModule sim;
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName()));
    ASSERT_TRUE(link.write("@AT+++\r"));
    ASSERT_TRUE(link.waitForLine(SerialLink::AnswerPolls));
    link.discardAnswer();
    EXPECT_TRUE(link.answer().isEmpty());
    EXPECT_FALSE(link.lineReceived());
}

} // namespace
