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
    if (views.progressBar)
        views.progressBar(position, maximum);
}

// A command the module refused tells us nothing more once the port itself has failed.
int failure(const SerialLink &link, int code)
{
    return link.portFailed() ? IOFW_PORT_ERROR : code;
}

// The arming text, then the command it unlocks; the second goes only if the first is accepted.
bool armAnd(SerialLink &link, const char *command)
{
    return link.sendCommandWaitOk(armingText(), false)
        && link.sendCommandWaitOk(QByteArray(command), true);
}

int sendLines(SerialLink &link, const QByteArrayList &lines, const InstallViews &views)
{
    const int n = static_cast<int>(lines.size());
    QString shownPercent = percentText(0);
    for (int i = 0; i < n; ++i) {
        if (!link.sendCommandWaitOk(lines.at(i), true))
            return failure(link, link.lineReceived() ? IOFW_LOAD_UNKNOWN : IOFW_ERROR_TIMEOUT);
        showProgress(views, i + 1, n);
        // Counting the line just acknowledged, so that a finished file shows 100 %.
        const QString percent = percentText(progressPercent(i + 1, n));
        if (percent != shownPercent) {
            shownPercent = percent;
            show(views.percentPanel, percent);
        }
    }
    return IOFW_OK;
}

int programLines(SerialLink &link, const QByteArrayList &lines, const InstallViews &views)
{
    showProgress(views, 0, static_cast<int>(lines.size()));
    show(views.statusPanel, QStringLiteral("Installing Firmware..."));
    show(views.percentPanel, percentText(0));
    if (!armAnd(link, BootCommand::Erase))
        return failure(link, IOFW_FLASH_ERASE_ERROR);
    // A module that will not switch to programming is not in its boot-load mode.
    if (!armAnd(link, BootCommand::Program))
        return failure(link, IOFW_NOT_BOOTMODE);
    return sendLines(link, lines, views);
}

} // namespace

int progressPercent(int acknowledged, int total)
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

QString percentText(int percent)
{
    return QString::number(percent) + QStringLiteral(" %");
}

int installFirmware(SerialLink &link, const QString &fileName, const InstallViews &views)
{
    if (views.startSpin)
        views.startSpin();
    // The answer is not examined: a module already in command mode may answer anything, and
    // the arming that follows tells whether it listens.
    link.moduleCommandMode(true);
    QByteArrayList lines;
    int result = readFirmwareLines(fileName, lines) ? programLines(link, lines, views)
                                                    : IOFW_LOAD_FILE_NOT_FOUND;
    if (result == IOFW_OK) {
        show(views.statusPanel, QStringLiteral("Done."));
        showProgress(views, 0, static_cast<int>(lines.size()));
    }
    if (views.stopSpin)
        views.stopSpin();
    return result;
}

InstallOutcome resultMessage(int code, const QString &fileName, const QByteArray &rxData,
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
    const QString answer = QString::fromLatin1(rxData);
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

int installAndReport(SerialLink &link, const QString &fileName, const InstallViews &views)
{
    const int result = installFirmware(link, fileName, views);
    const InstallOutcome message
        = resultMessage(result, fileName, link.rxData(), link.portErrorText());
    MessageBox::show(message.kind, MessageTitle, message.text);
    link.close();
    return result;
}
