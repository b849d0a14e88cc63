/*
 * Checks how firmware text is split into lines and how firmware files are read. The split cases
 * show that CR, LF and CR LF each end a line, that LF CR counts as two line ends, that a final
 * line end adds no empty line, and that a NUL byte ends the text. readFirmwareLines refuses
 * missing, unnamed, directory, empty and NUL-first files, and reads a plain file into its lines.
 */
#include "HexFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char *name;
    QByteArray content;
    QByteArrayList lines;
};

class FirmwareSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(FirmwareSplit, SplitsAtEveryKindOfLineEnd)
{
    EXPECT_EQ(splitFirmwareLines(GetParam().content), GetParam().lines);
}

// Each case is named after itself so that a failure names the rule it broke; in NulEndsTheText the
// NUL cuts off ":C" even though that part is followed by a line end.
INSTANTIATE_TEST_SUITE_P(
    Files, FirmwareSplit,
    ::testing::Values(SplitCase {"Empty", "", {}},
                      SplitCase {"LastLineWithoutLineEnd", ":A\r\n:B", {":A", ":B"}},
                      SplitCase {"FinalCrLfAddsNoLine", ":A\r\n:B\r\n", {":A", ":B"}},
                      SplitCase {"LoneCrAndLoneLf", ":A\r:B\n:C", {":A", ":B", ":C"}},
                      SplitCase {"EmptyLineBetweenOthers", ":A\r\n\r\n:B\r\n", {":A", "", ":B"}},
                      SplitCase {"LfCrIsTwoLineEnds", ":A\n\r:B", {":A", "", ":B"}},
                      SplitCase {"OnlyALineEnd", "\r\n", {""}},
                      SplitCase {
                          "NulEndsTheText", QByteArray(":A\r\n:B\0:C\r\n", 11), {":A", ":B"}},
                      SplitCase {"NulFirst", QByteArray("\0:A\r\n", 5), {}},
                      SplitCase {"EightBitBytesKept", "\xE9\xFF\r\n", {"\xE9\xFF"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FirmwareFile, UnreadableOrLinelessFilesAreRefused)
{
    QTemporaryDir dir;
    // The same list is passed to every refused call; only the return values are checked.
    QByteArrayList lines;
    EXPECT_FALSE(readFirmwareLines(dir.filePath("missing.hex"), lines));
    EXPECT_FALSE(readFirmwareLines(QString(), lines));
    // The temporary directory exists, so this call fails only because the path is not a regular
    // file.
    EXPECT_FALSE(readFirmwareLines(dir.path(), lines)) << "a directory is no file";

    QFile empty(dir.filePath("empty.hex"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(readFirmwareLines(empty.fileName(), lines));

    QFile nul(dir.filePath("nul.hex"));
    ASSERT_TRUE(nul.open(QIODevice::WriteOnly));
    // This matches the NulFirst split case: the text ends at once, so the file counts as having no
    // lines.
    nul.write(QByteArray("\0:00000001FF\r\n", 14));
    nul.close();
    EXPECT_FALSE(readFirmwareLines(nul.fileName(), lines));
}

TEST(FirmwareFile, ReadsTheLinesOfAFile)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("fw.hex"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Both records are written with CR LF, and the expected lines come back without their line
    // ends.
    f.write(":020000040000FA\r\n:00000001FF\r\n");
    f.close();
    QByteArrayList lines;
    ASSERT_TRUE(readFirmwareLines(f.fileName(), lines));
    EXPECT_EQ(lines, (QByteArrayList {":020000040000FA", ":00000001FF"}));
}

} // namespace
