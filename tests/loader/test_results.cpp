#include "BootProtocol.h"
#include "FirmwareInstall.h"

#include <gtest/gtest.h>

namespace {

TEST(Percent, CountsTheAcknowledgedLineAndRoundsHalfToEven)
{
    struct Case
    {
        int acknowledged, total, percent;
    };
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
    int code;
    MessageBox::Kind kind;
    QString text; // before the module's answer
};

TEST(ResultMessages, EveryCodeHasItsKindAndTextEndingWithTheAnswer)
{
    using K = MessageBox::Kind;
    const MessageCase cases[] = {
        {IOFW_OK, K::Information,
         "The I/O Firmware was updated correctly.\rPlease restart the VG7100 mainframe.\r\r"},
        {IOFW_LOAD_UNKNOWN, K::Error,
         "A unknown error was encountered while updating the I/O "
         "Firmware.\rIOFW_LOAD_UNKNOWN\r\r"},
        {IOFW_LOAD_FILE_NOT_FOUND, K::Error,
         "The file \"/tmp/fw.hex\" was not found.\rPlease specify another "
         "filename.\r\rIOFW_LOAD_FILE_NOT_FOUND\r\r"},
        {IOFW_NOT_BOOTMODE, K::Warning,
         "The I/O firmware is not in BOOT-Load Mode.\rPlease contact technical "
         "support.\r\rIOFW_NOT_BOOTMODE\r\r"},
        {IOFW_FLASH_ERASE_ERROR, K::Warning,
         "An error occoured while erasing the flash memory for the I/O firmware.\rPlease "
         "contact technical support.\r\rIOFW_FLASH_ERASE_ERROR\r\r"},
        {IOFW_ERROR_TIMEOUT, K::Error, "RS232 Timeout.\rIOFW_ERROR_TIMEOUT\r\r"},
        {0, K::Error, "An error was encountered while updating the I/O Firmware.\r\r"},
        {IOFW_PORT_ERROR, K::Error,
         "An error was encountered while updating the I/O Firmware.\r\r"},
    };
    for (const MessageCase &c : cases) {
        const InstallOutcome m = resultMessage(c.code, "/tmp/fw.hex", "Not \xE9OK");
        EXPECT_EQ(m.kind, c.kind) << c.code;
        EXPECT_EQ(m.text, c.text + QStringLiteral("Not \u00E9OK")) << c.code;
    }
}

TEST(ResultMessages, PortErrorNamesTheSystemReasonBeforeTheAnswer)
{
    const InstallOutcome m = resultMessage(IOFW_PORT_ERROR, "fw.hex", "OK", "Input/output error");
    EXPECT_EQ(m.kind, MessageBox::Kind::Error);
    EXPECT_EQ(m.text,
              "An error was encountered while updating the I/O Firmware.\r\r"
              "Input/output error\r\rOK");
}

} // namespace
