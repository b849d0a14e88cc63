/*
 * Checks the boot protocol helpers without a module: how ReceiveState gathers chunks into one
 * answer line, which answers isAcknowledged and classifyCommandModeAnswer accept, and the shape of
 * the arming text. The line-gathering cases run as one parameterised test, each named after its
 * case.
 */
#include "BootProtocol.h"
#include "ResultPrinters.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

namespace {

struct GatherCase
{
    const char *name;
    QByteArrayList chunks;
    QByteArray rxData;
    int completedAfter; // chunk count after which LineReceived is first set; -1 never
};

class LineGathering : public ::testing::TestWithParam<GatherCase>
{
};

TEST_P(LineGathering, EndsTheLineOnlyWhenTheBufferEndsWithALineEnd)
{
    const GatherCase &c = GetParam();
    ReceiveState rx;
    int completed = -1;
    // completed keeps the 1-based count of chunks after which the flag was first seen, so {"OK\r",
    // "\n"} gives 2.
    for (int i = 0; i < c.chunks.size(); ++i) {
        rx.append(c.chunks[i]);
        if (rx.lineReceived() && completed < 0)
            completed = i + 1;
    }
    EXPECT_EQ(rx.data(), c.rxData);
    EXPECT_EQ(completed, c.completedAfter);
}

// The cases show that a line end counts only as the last two bytes of the buffer, as CR LF or LF
// CR, and is then stripped; bytes after a finished line are appended behind the stripped text, so
// {"OK\r\n", "xy"} gives "OKxy" with the flag set after chunk 1.
INSTANTIATE_TEST_SUITE_P(
    Chunks, LineGathering,
    ::testing::Values(
        GatherCase {"OneByteAtATime", {"O", "K", "\r", "\n"}, "OK", 4},
        GatherCase {"CrLfInOneChunk", {"OK\r\n"}, "OK", 1},
        GatherCase {"LfCrAccepted", {"OK\n\r"}, "OK", 1},
        GatherCase {"LoneCrIsNoLineEnd", {"OK\r"}, "OK\r", -1},
        GatherCase {"CrCrIsNoLineEnd", {"OK\r\r"}, "OK\r\r", -1},
        GatherCase {"LineEndSplitAcrossChunks", {"OK\r", "\n"}, "OK", 2},
        GatherCase {"BytesAfterTheLineEndInTheSameChunk", {"OK\r\nZZ"}, "OK\r\nZZ", -1},
        GatherCase {"LaterLineEndKeepsTheInnerOne", {"OK\r\nZZ", "\r\n"}, "OK\r\nZZ", 2},
        GatherCase {"BytesAfterACompletedLineStayBehindIt", {"OK\r\n", "xy"}, "OKxy", 1},
        GatherCase {"BareLineEnd", {"\r\n"}, "", 1},
        GatherCase {"BinaryAndNulBytesKept",
                    {QByteArray("\x18\x00\xFF", 3), QByteArray("\r\n")},
                    QByteArray("\x18\x00\xFF", 3),
                    2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReceiveState, ClearEmptiesBufferAndFlag)
{
    ReceiveState rx;
    rx.append("OK\r\n");
    rx.clear();
    EXPECT_TRUE(rx.data().isEmpty());
    EXPECT_FALSE(rx.lineReceived());
}

TEST(Acknowledgement, OnlyATrailingOkThatIsNoRefusalCounts)
{
    // The answer must end in exactly "OK", upper case, and not in "Not OK"; earlier text does not
    // matter, as "Not OK\r\nOK" being accepted shows.
    const std::pair<QByteArray, bool> cases[] = {
        {"OK", true},           {"Erased OK", true}, {"Not OK", false},
        {"OK ", false},         {"ok", false},       {"", false},
        {"K", false},           {"OK\r\nZZ", false}, {"OKAY", false},
        {"Not OK\r\nOK", true},
    };
    for (const auto &[answer, ack] : cases)
        EXPECT_EQ(isAcknowledged(answer), ack) << answer.toStdString();
}

TEST(CommandModeAnswer, NotOkWinsOverOkAndCaseMatters)
{
    using A = CommandModeAnswer;
    // "Not OK" anywhere wins over an "OK" anywhere, and lower case matches neither, giving
    // Unknown.
    const std::pair<QByteArray, CommandModeAnswer> cases[] = {
        {"OK", A::Ok},          {"xx OK yy", A::Ok}, {"Not OK", A::NotOk},  {"OK Not OK", A::NotOk},
        {"not ok", A::Unknown}, {"", A::Unknown},    {"ERR 7", A::Unknown},
    };
    for (const auto &[answer, expected] : cases)
        EXPECT_EQ(classifyCommandModeAnswer(answer), expected) << answer.toStdString();
}

TEST(Arming, TextIsCommandCrAndEightDigitsWithoutCr)
{
    const QByteArray text = armingText();
    // "@ATArmFlash\r" is 12 bytes, and the 8-digit code follows with no CR of its own.
    ASSERT_EQ(text.size(), 12 + 8);
    EXPECT_TRUE(text.startsWith("@ATArmFlash\r"));
    for (char c : armingCode())
        EXPECT_TRUE(c >= '0' && c <= '9');
    EXPECT_EQ(text.mid(12), armingCode());
}

} // namespace
