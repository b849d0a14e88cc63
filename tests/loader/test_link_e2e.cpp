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
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName)) << "a pseudo-terminal refusing DTR/RTS must still open";
    EXPECT_EQ(link.moduleCommandMode(true), GetParam().code);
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
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName));
    EXPECT_EQ(link.moduleCommandMode(false), ATMODE_OK);
    EXPECT_EQ(sim.commands(), QStringList {"@AT---\\r"});
    EXPECT_EQ(link.rxData(), "OK") << "the last answer stays until the next exchange";
}

TEST(SerialLink, MissingPortDoesNotOpenAndClosedPortFailsQuickly)
{
    SerialLink link;
    EXPECT_FALSE(link.open("/dev/no-such-port"));
    EXPECT_EQ(link.moduleCommandMode(true), ATMODE_UNKNOWN);
    EXPECT_FALSE(link.sendCommandWaitOk("@ATErase", true));
    EXPECT_TRUE(link.portFailed());
    EXPECT_FALSE(link.waitForLine(0));
}

TEST(SerialLink, ClearReceiveDropsAnUnclaimedAnswer)
{
    SimModule sim;
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName));
    ASSERT_TRUE(link.write("@AT+++\r"));
    ASSERT_TRUE(link.waitForLine(SerialLink::AnswerPolls));
    link.clearReceive();
    EXPECT_TRUE(link.rxData().isEmpty());
    EXPECT_FALSE(link.lineReceived());
}

} // namespace
