/*
 * Drives readModuleStatus end to end over the simulated module. It sends @ATSTAT and decodes the
 * status record into ModuleInfo; only when that record is accepted does it send @ATVER for the
 * bootloader name. Its return value decides whether the information button is shown. Tests prefill
 * ModuleInfo to prove that a refused record leaves earlier values alone, then compare the text
 * moduleInfoText builds from what the simulator sent.
 */
#include "ModuleInfo.h"
#include "SerialLink.h"
#include "SimModule.h"

#include <gtest/gtest.h>

namespace {

struct InfoCase
{
    const char *name;
    QStringList simArgs;
    bool shown;
};

class StatusQuery : public ::testing::TestWithParam<InfoCase>
{
};

// A record with CR LF at offsets 10 and 11: sent a byte at a time, the receiver ends the line
// there, so the length byte no longer matches.
const char *recordWithLineEnd = "180001050002030000010D0A0405000000000000000000C1";

TEST_P(StatusQuery, ShowsTheButtonOnlyWhenTheRecordPasses)
{
    SimModule sim(GetParam().simArgs);
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName()));
    ModuleInfo info;
    // Values preset here act as markers: after a refused record they must still be in place.
    info.bootloaderString = "earlier";
    info.statusRecord.bootMajor = 77;
    EXPECT_EQ(readModuleStatus(link, info), GetParam().shown);
    if (!GetParam().shown) {
        EXPECT_EQ(info.statusRecord.bootMajor, 77) << "earlier values stay";
        EXPECT_EQ(info.bootloaderString, "earlier");
        EXPECT_EQ(sim.commands(), QStringList {"@ATSTAT\\r"}) << "@ATVER not sent after a stop";
    }
}

// A bad checksum is still shown, while a wrong length byte, an empty or closed line, or a record
// under 22 bytes returns false. With --split, a CR LF inside the record ends the line early, so
// the record is refused.
INSTANTIATE_TEST_SUITE_P(
    Records, StatusQuery,
    ::testing::Values(
        InfoCase {"Normal", {}, true},
        InfoCase {"BadChecksumIsShown", {"--fault", "stat=badsum"}, true},
        InfoCase {"BadLength", {"--fault", "stat=badlen"}, false},
        InfoCase {"EmptyLine", {"--fault", "stat=bare"}, false},
        InfoCase {"LineClosed", {"--fault", "stat=close"}, false},
        InfoCase {"ExactlyTwentyTwoBytes",
                  {"--status-raw", "16000105000203000001020304050000000000000000"},
                  true},
        InfoCase {"ShorterThanTwentyTwo",
                  {"--status-raw", "150001050002030000010203040500000000000000"},
                  false},
        InfoCase {"LineEndInsideTheRecord", {"--split", "--status-raw", recordWithLineEnd}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StatusQuery, DecodesWhatTheModuleSentAndCutsItsName)
{
    // A 60-byte name makes the cut to its first 50 bytes visible. The --crc list follows the
    // record's byte order, second CRC before first, while the text shows first then second:
    // 1234,00ab is printed as 0x00AB - 0x1234.
    const QByteArray name(60, 'n');
    SimModule sim({"--boot-version", "1.5", "--run-version", "none", "--mac", "00-1a-2b-3c-4d-0a",
                   "--crc", "1234,00ab,beef,0f0f", "--version", QString::fromLatin1(name)});
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName()));
    ModuleInfo info;
    ASSERT_TRUE(readModuleStatus(link, info));
    EXPECT_EQ(info.bootloaderString, name.left(50));
    EXPECT_EQ(sim.commands(), (QStringList {"@ATSTAT\\r", "@ATVER\\r"}));
    EXPECT_EQ(moduleInfoText(info),
              "VG2218 Information.\r\rBootloader String.: " + QString(50, 'n')
                  + "\r"
                    "MAC Address.: 00-1A-2B-3C-4D-0A\r\r"
                    "Bootloader Version.: 1.5\r"
                    "Bootloader CRC.: 0x00AB - 0x1234\r\r"
                    "RUN Code Version.: Not installed.\r"
                    "RUN Code CRC.: 0x0F0F - 0xBEEF");
}

TEST(StatusQuery, UnansweredVersionKeepsTheEarlierNameButShowsTheButton)
{
    // With @ATVER unanswered the call still returns true, because the @ATSTAT record was accepted;
    // only the name keeps its earlier value.
    SimModule sim({"--fault", "ver=silent"});
    ASSERT_TRUE(sim.started());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.portName()));
    ModuleInfo info;
    info.bootloaderString = "earlier";
    EXPECT_TRUE(readModuleStatus(link, info));
    EXPECT_EQ(info.bootloaderString, "earlier");
    EXPECT_EQ(info.statusRecord.bootMajor, 1);
}

} // namespace
