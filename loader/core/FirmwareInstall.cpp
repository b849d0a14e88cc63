#include "FirmwareInstall.h"

#include "BootProtocol.h"
#include "HexFile.h"
#include "SerialLink.h"

namespace {

const QString MessageTitle = QStringLiteral("VG2218 Software Loader");

void show(const std::function<void(const QString &)> &panel, const QString &text)
{
    if (panel)
        panel(text);
}

void showProgress(const InstallViews &views, int position, int maximum)
{
    if (views.ProgressBar)
        views.ProgressBar(position, maximum);
}

// A command the module refused tells us nothing more once the port itself has failed.
int failure(const SerialLink &link, int code)
{
    return link.PortFailed() ? IOFW_PORT_ERROR : code;
}

// The arming text, then the command it unlocks; the second goes only if the first is accepted.
bool armAnd(SerialLink &link, const char *command)
{
    return link.SendCommandWaitOK(ArmingText(), false)
        && link.SendCommandWaitOK(QByteArray(command), true);
}

int sendLines(SerialLink &link, const QByteArrayList &lines, const InstallViews &views)
{
    const int n = static_cast<int>(lines.size());
    QString shownPercent = PercentText(0);
    for (int i = 0; i < n; ++i) {
        if (!link.SendCommandWaitOK(lines.at(i), true))
            return failure(link, link.LineReceived() ? IOFW_LOAD_UNKNOWN : IOFW_ERROR_TIMEOUT);
        showProgress(views, i + 1, n);
        // Counting the line just acknowledged, so that a finished file shows 100 %.
        const QString percent = PercentText(ProgressPercent(i + 1, n));
        if (percent != shownPercent) {
            shownPercent = percent;
            show(views.PercentPanel, percent);
        }
    }
    return IOFW_OK;
}

int programLines(SerialLink &link, const QByteArrayList &lines, const InstallViews &views)
{
    showProgress(views, 0, static_cast<int>(lines.size()));
    show(views.StatusPanel, QStringLiteral("Installing Firmware..."));
    show(views.PercentPanel, PercentText(0));
    if (!armAnd(link, BootCommand::Erase))
        return failure(link, IOFW_FLASH_ERASE_ERROR);
    // A module that will not switch to programming is not in its boot-load mode.
    if (!armAnd(link, BootCommand::Program))
        return failure(link, IOFW_NOT_BOOTMODE);
    return sendLines(link, lines, views);
}

} // namespace

int ProgressPercent(int acknowledged, int total)
{
    if (total <= 0)
        return 0;
    const long long scaled = 100LL * acknowledged;
    long long p = scaled / total;
    const long long twiceRest = 2 * (scaled % total);
    if (twiceRest > total || (twiceRest == total && p % 2 != 0))
        ++p;
    return static_cast<int>(p);
}

QString PercentText(int percent)
{
    return QString::number(percent) + QStringLiteral(" %");
}

int InstallFirmware(SerialLink &link, const QString &FileName, const InstallViews &views)
{
    if (views.StartSpin)
        views.StartSpin();
    // The answer is not examined: a module already in command mode may answer anything, and
    // the arming that follows tells whether it listens.
    link.ModuleCommandMode(true);
    QByteArrayList lines;
    int result = ReadFirmwareLines(FileName, lines) ? programLines(link, lines, views)
                                                    : IOFW_LOAD_FILE_NOT_FOUND;
    if (result == IOFW_OK) {
        show(views.StatusPanel, QStringLiteral("Done."));
        showProgress(views, 0, static_cast<int>(lines.size()));
    }
    if (views.StopSpin)
        views.StopSpin();
    return result;
}

InstallOutcome ResultMessage(int code, const QString &fileName, const QByteArray &RxData,
                             const QString &portErrorText)
{
    using K = MessageBox::Kind;
    struct Entry
    {
        int code;
        K kind;
        const char *text;
    };
    static const Entry messages[] = {
        {IOFW_OK, K::Information,
         "The I/O Firmware was updated correctly.\rPlease restart the VG7100 mainframe.\r\r"},
        {IOFW_LOAD_UNKNOWN, K::Error,
         "A unknown error was encountered while updating the I/O "
         "Firmware.\rIOFW_LOAD_UNKNOWN\r\r"},
        {IOFW_LOAD_FILE_NOT_FOUND, K::Error,
         "The file \"%1\" was not found.\rPlease specify another "
         "filename.\r\rIOFW_LOAD_FILE_NOT_FOUND\r\r"},
        {IOFW_NOT_BOOTMODE, K::Warning,
         "The I/O firmware is not in BOOT-Load Mode.\rPlease contact technical "
         "support.\r\rIOFW_NOT_BOOTMODE\r\r"},
        {IOFW_FLASH_ERASE_ERROR, K::Warning,
         "An error occoured while erasing the flash memory for the I/O firmware.\rPlease "
         "contact technical support.\r\rIOFW_FLASH_ERASE_ERROR\r\r"},
        {IOFW_ERROR_TIMEOUT, K::Error, "RS232 Timeout.\rIOFW_ERROR_TIMEOUT\r\r"},
    };
    const QString answer = QString::fromLatin1(RxData);
    for (const Entry &m : messages) {
        if (m.code != code)
            continue;
        QString text = QString::fromLatin1(m.text);
        if (code == IOFW_LOAD_FILE_NOT_FOUND)
            text = text.arg(fileName);
        return {m.kind, text + answer};
    }
    QString text = QStringLiteral("An error was encountered while updating the I/O Firmware.\r\r");
    if (!portErrorText.isEmpty())
        text += portErrorText + QStringLiteral("\r\r");
    return {K::Error, text + answer};
}

int InstallAndReport(SerialLink &link, const QString &FileName, const InstallViews &views)
{
    const int result = InstallFirmware(link, FileName, views);
    const InstallOutcome message
        = ResultMessage(result, FileName, link.RxData(), link.PortErrorText());
    MessageBox::show(message.Kind, MessageTitle, message.Text);
    link.Close();
    return result;
}
