/*
 * Checks sortPortNames, which orders port names by the value of their digits rather than as plain
 * text, and openFailureText, which builds the message for a port that will not open. The sort
 * cases cover leading zeros, digit runs too long for any integer, equal numbers keeping their
 * input order, and names without digits going first.
 */
#include "PortList.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct SortCase
{
    const char *name;
    QStringList in;
    QStringList out;
    // PrintTo makes gtest print only the case name instead of dumping both lists.
    friend void PrintTo(const SortCase &c, std::ostream *os) { *os << c.name; }
};

class PortSort : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(PortSort, OrdersByTheNumberOfTheDigits)
{
    EXPECT_EQ(sortPortNames(GetParam().in), GetParam().out);
}

const QString byIdA
    = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A900000000000000000001-if00-port0");
const QString byIdB
    = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A900000000000000000002-if00-port0");

INSTANTIATE_TEST_SUITE_P(
    Names, PortSort,
    ::testing::Values(
        SortCase {"platform_order", {"COM1", "COM10", "COM2"}, {"COM1", "COM2", "COM10"}},
        SortCase {"linux_paths",
                  {"/dev/ttyUSB10", "/dev/ttyS1", "/dev/ttyUSB2", "/dev/ttyS0"},
                  {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB2", "/dev/ttyUSB10"}},
        // Equal numbers keep the order they came in.
        SortCase {"equal_numbers_stable",
                  {"/dev/ttyUSB1", "/dev/ttyS1", "/dev/ttyACM1"},
                  {"/dev/ttyUSB1", "/dev/ttyS1", "/dev/ttyACM1"}},
        SortCase {"leading_zeros", {"COM010", "COM9", "COM007"}, {"COM007", "COM9", "COM010"}},
        // Both digit runs are far beyond 64 bits; they differ only in the last digit.
        SortCase {"long_digit_runs", {byIdB, byIdA, "/dev/ttyS4"}, {"/dev/ttyS4", byIdA, byIdB}},
        SortCase {"no_digits_first",
                  {"/dev/ttyS3", "/dev/modem", "COM0", "/dev/gps"},
                  {"/dev/modem", "/dev/gps", "COM0", "/dev/ttyS3"}},
        SortCase {"empty", {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PortOpenFailure, KeepsTheWarningAndAddsTheReason)
{
    const QString warning = QStringLiteral(
        "The port is not available, it could be in use by another program.\rPlease select "
        "another port.");
    // The second argument marks a permission failure. Only then is the owning group named, and
    // dialout is named as well, even when the group is empty. Without it, the group argument has
    // no effect.
    EXPECT_EQ(openFailureText({}, false, {}), warning);
    EXPECT_EQ(openFailureText("No such file or directory", false, "dialout"),
              warning + "\r\rNo such file or directory");
    const QString denied = openFailureText("Permission denied", true, "uucp");
    EXPECT_TRUE(denied.startsWith(warning + "\r\rPermission denied\r")) << denied.toStdString();
    EXPECT_TRUE(denied.contains("\"uucp\"")) << "names the group that owns the device";
    EXPECT_TRUE(denied.contains("\"dialout\""));
    EXPECT_TRUE(openFailureText("Permission denied", true, {}).contains("\"dialout\""));
}

} // namespace
