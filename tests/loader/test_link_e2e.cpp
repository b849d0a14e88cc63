#include "SerialLink.h"
#include "SimModule.h"

#include <gtest/gtest.h>

namespace {

struct ModeCase
{
    const char *name;
    QStringList simArgs;
    int code;
};

class CommandModeOverPty : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(CommandModeOverPty, ClassifiesTheModulesAnswer)
{
    SimModule sim(GetParam().simArgs);
    ASSERT_TRUE(sim.Started());
    SerialLink link;
    ASSERT_TRUE(link.Open(sim.PortName)) << "a pseudo-terminal refusing DTR/RTS must still open";
    EXPECT_EQ(link.ModuleCommandMode(true), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CommandModeOverPty,
    ::testing::Values(ModeCase {"Ok", {}, ATMODE_OK},
                      ModeCase {"NotOk", {"--fault", "enter=notok"}, ATMODE_NOT_OK},
                      ModeCase {"OtherText", {"--fault", "enter=nak"}, ATMODE_UNKNOWN},
                      ModeCase {"BareLineEnd", {"--fault", "enter=bare"}, ATMODE_UNKNOWN},
                      ModeCase {"SingleBytes", {"--fault", "enter=split"}, ATMODE_OK},
                      ModeCase {"LfCr", {"--fault", "enter=lfcr"}, ATMODE_OK},
                      ModeCase {"LineClosed", {"--fault", "enter=close"}, ATMODE_UNKNOWN},
                      ModeCase {"NoAnswer", {"--fault", "enter=silent"}, ATMODE_ERROR_TIMEOUT}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SerialLink, LeaveSendsItsOwnCommand)
{
    SimModule sim;
    ASSERT_TRUE(sim.Started());
    SerialLink link;
    ASSERT_TRUE(link.Open(sim.PortName));
    EXPECT_EQ(link.ModuleCommandMode(false), ATMODE_OK);
    EXPECT_EQ(sim.Commands(), QStringList {"@AT---\\r"});
    EXPECT_EQ(link.RxData(), "OK") << "the last answer stays until the next exchange";
}

TEST(SerialLink, MissingPortDoesNotOpenAndClosedPortFailsQuickly)
{
    SerialLink link;
    EXPECT_FALSE(link.Open("/dev/no-such-port"));
    EXPECT_EQ(link.ModuleCommandMode(true), ATMODE_UNKNOWN);
    EXPECT_FALSE(link.SendCommandWaitOK("@ATErase", true));
    EXPECT_TRUE(link.PortFailed());
    EXPECT_FALSE(link.WaitForLine(0));
}

TEST(SerialLink, ClearReceiveDropsAnUnclaimedAnswer)
{
    SimModule sim;
    ASSERT_TRUE(sim.Started());
    SerialLink link;
    ASSERT_TRUE(link.Open(sim.PortName));
    ASSERT_TRUE(link.Write("@AT+++\r"));
    ASSERT_TRUE(link.WaitForLine(SerialLink::AnswerPolls));
    link.ClearReceive();
    EXPECT_TRUE(link.RxData().isEmpty());
    EXPECT_FALSE(link.LineReceived());
}

} // namespace
