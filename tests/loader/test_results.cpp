/*
 * Pins the numbers and user-facing texts for install results. progressPercent and percentText feed
 * the progress display, resultMessage builds the final message box, and codeOf gives the numeric
 * codes. In every case here, resultMessage ends its text with the module's last answer decoded
 * from 8-bit bytes, and it places a system reason before that answer when one is given.
 */
#include "BootProtocol.h"
#include "FirmwareInstall.h"
#include "ResultPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Percent, CountsTheAcknowledgedLineAndRoundsHalfToEven)
{
    struct Case
    {
        int acknowledged, total, percent;
    };
    // Halves round to even: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38, 1/200 is 0.5 and
    // gives 0, and 3/200 is 1.5 and gives 2. A total of 0 gives 0 instead of dividing by zero.
    const Case cases[] = {
        {1, 4, 25}, {4, 4, 100}, {1, 8, 12}, {3, 8, 38},          {5, 8, 62},
        {7, 8, 88}, {1, 3, 33},  {2, 3, 67}, {1, 200, 0},         {3, 200, 2},
        {1, 40, 2}, {3, 40, 8},  {0, 10, 0}, {10000, 10000, 100}, {5, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(progressPercent(c.acknowledged, c.total), c.percent)
            << c.acknowledged << "/" << c.total;
    EXPECT_EQ(percentText(38), "38 %");
}

struct MessageCase
{
    InstallResult result;
    MessageBox::Kind kind;
    QString text; // before the module's answer
};

TEST(ResultMessages, EveryCodeHasItsKindAndTextEndingWithTheAnswer)
{
    using K = MessageBox::Kind;
    // A code with no text of its own, such as 0, falls back to the generic error text, and
    // PortError without a reason reads the same.
    const MessageCase cases[] = {
        {InstallResult::Success, K::Information,
         "The I/O Firmware was updated correctly.\rPlease restart the VG7100 mainframe.\r\r"},
        {InstallResult::LoadUnknown, K::Error,
         "A unknown error was encountered while updating the I/O "
         "Firmware.\rIOFW_LOAD_UNKNOWN\r\r"},
        {InstallResult::FileNotFound, K::Error,
         "The file \"/tmp/fw.hex\" was not found.\rPlease specify another "
         "filename.\r\rIOFW_LOAD_FILE_NOT_FOUND\r\r"},
        {InstallResult::NotBootMode, K::Warning,
         "The I/O firmware is not in BOOT-Load Mode.\rPlease contact technical "
         "support.\r\rIOFW_NOT_BOOTMODE\r\r"},
        {InstallResult::EraseError, K::Warning,
         "An error occoured while erasing the flash memory for the I/O firmware.\rPlease "
         "contact technical support.\r\rIOFW_FLASH_ERASE_ERROR\r\r"},
        {InstallResult::Timeout, K::Error, "RS232 Timeout.\rIOFW_ERROR_TIMEOUT\r\r"},
        {InstallResult {0}, K::Error,
         "An error was encountered while updating the I/O Firmware.\r\r"},
        {InstallResult::PortError, K::Error,
         "An error was encountered while updating the I/O Firmware.\r\r"},
    };
    for (const MessageCase &c : cases) {
        // The answer's byte 0xE9 must come out as U+00E9 in the text.
        const InstallOutcome m = resultMessage(c.result, "/tmp/fw.hex", "Not \xE9OK");
        EXPECT_EQ(m.kind, c.kind) << codeOf(c.result);
        EXPECT_EQ(m.text, c.text + QStringLiteral("Not \u00E9OK")) << codeOf(c.result);
    }
}

TEST(ResultMessages, PortErrorNamesTheSystemReasonBeforeTheAnswer)
{
    const InstallOutcome m
        = resultMessage(InstallResult::PortError, "fw.hex", "OK", "Input/output error");
    EXPECT_EQ(m.kind, MessageBox::Kind::Error);
    EXPECT_EQ(m.text,
              "An error was encountered while updating the I/O Firmware.\r\r"
              "Input/output error\r\rOK");
}

// The numbers are what the loader has always reported; they must not move with the names.
TEST(ResultCodes, KeepTheirNumbers)
{
    EXPECT_EQ(codeOf(InstallResult::Success), 256);
    EXPECT_EQ(codeOf(InstallResult::LoadUnknown), 257);
    EXPECT_EQ(codeOf(InstallResult::FileNotFound), 258);
    EXPECT_EQ(codeOf(InstallResult::NotBootMode), 259);
    EXPECT_EQ(codeOf(InstallResult::EraseError), 260);
    EXPECT_EQ(codeOf(InstallResult::Timeout), 261);
    EXPECT_EQ(codeOf(InstallResult::PortError), 262);
    // Command-mode answers use their own range starting at 512, with Unknown as 0.
    EXPECT_EQ(codeOf(CommandModeAnswer::Unknown), 0);
    EXPECT_EQ(codeOf(CommandModeAnswer::Ok), 512);
    EXPECT_EQ(codeOf(CommandModeAnswer::Timeout), 514);
    EXPECT_EQ(codeOf(CommandModeAnswer::NotOk), 515);
}

} // namespace
