/*
 * Runs a firmware upload over the serial link and turns its result into a message box.
 * installFirmware reads the file's lines; programLines then arms and erases, arms and switches to
 * programming; sendLines sends each line and waits for its acknowledgement. Every failure along
 * the way returns an InstallResult, which becomes PortError once the port itself has failed. The
 * InstallViews callbacks get status, percent and progress as the run goes. installAndReport builds
 * the message from the result and the link's last answer, then closes the link.
 */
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
    if (views.showProgress)
        views.showProgress(position, maximum);
}

// A command the module refused tells us nothing more once the port itself has failed.
InstallResult failure(const SerialLink &link, InstallResult result)
{
    return link.portFailed() ? InstallResult::PortError : result;
}

// The arming text, then the command it unlocks; the second goes only if the first is accepted.
bool armAnd(SerialLink &link, const char *command)
{
    // armingText goes with false and the command with true; the && keeps the command unsent when
    // the arming is not accepted.
    return link.sendCommand(armingText(), false) && link.sendCommand(QByteArray(command), true);
}

InstallResult sendLines(SerialLink &link, const QByteArrayList &lines, const InstallViews &views)
{
    const int n = static_cast<int>(lines.size());
    QString shownPercent = percentText(0);
    for (int i = 0; i < n; ++i) {
        // A line that came back without an acknowledgement counts as LoadUnknown; no line at all
        // counts as a Timeout.
        if (!link.sendCommand(lines.at(i), true))
            return failure(
                link, link.lineReceived() ? InstallResult::LoadUnknown : InstallResult::Timeout);
        showProgress(views, i + 1, n);
        // Counting the line just acknowledged, so that a finished file shows 100 %.
        const QString percent = percentText(progressPercent(i + 1, n));
        // The percent view is updated only when the rounded text changes, not for every line.
        if (percent != shownPercent) {
            shownPercent = percent;
            show(views.showPercent, percent);
        }
    }
    return InstallResult::Success;
}

InstallResult programLines(SerialLink &link, const QByteArrayList &lines, const InstallViews &views)
{
    showProgress(views, 0, static_cast<int>(lines.size()));
    show(views.showStatus, QStringLiteral("Installing Firmware..."));
    show(views.showPercent, percentText(0));
    if (!armAnd(link, BootCommand::Erase))
        return failure(link, InstallResult::EraseError);
    // A module that will not switch to programming is not in its boot-load mode.
    if (!armAnd(link, BootCommand::Program))
        return failure(link, InstallResult::NotBootMode);
    return sendLines(link, lines, views);
}

} // namespace

int progressPercent(int acknowledged, int total)
{
    if (total <= 0)
        return 0;
    // 64-bit arithmetic keeps 100 times a large count from overflowing. 1 of 8 is 12.5 and stays
    // 12 (even); 3 of 8 is 37.5 and goes to 38.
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

InstallResult installFirmware(SerialLink &link, const QString &fileName, const InstallViews &views)
{
    if (views.startSpinner)
        views.startSpinner();
    // The answer is not examined: a module already in command mode may answer anything, and
    // the arming that follows tells whether it listens.
    link.enterCommandMode();
    QByteArrayList lines;
    // An empty name, an unreadable file or one with no line gives FileNotFound before any arming
    // or erasing.
    const InstallResult result = readFirmwareLines(fileName, lines)
        ? programLines(link, lines, views)
        : InstallResult::FileNotFound;
    if (result == InstallResult::Success) {
        show(views.showStatus, QStringLiteral("Done."));
        // After a successful run the progress bar is set back to empty.
        showProgress(views, 0, static_cast<int>(lines.size()));
    }
    if (views.stopSpinner)
        views.stopSpinner();
    return result;
}

InstallOutcome resultMessage(InstallResult result, const QString &fileName,
                             const QByteArray &answer, const QString &portErrorText)
{
    using K = MessageBox::Kind;
    struct Entry
    {
        InstallResult result;
        K kind;
        const char *text;
    };
    static const Entry messages[] = {
        {InstallResult::Success, K::Information,
         "The I/O Firmware was updated correctly.\rPlease restart the VG7100 mainframe.\r\r"},
        {InstallResult::LoadUnknown, K::Error,
         "A unknown error was encountered while updating the I/O "
         "Firmware.\rIOFW_LOAD_UNKNOWN\r\r"},
        {InstallResult::FileNotFound, K::Error,
         "The file \"%1\" was not found.\rPlease specify another "
         "filename.\r\rIOFW_LOAD_FILE_NOT_FOUND\r\r"},
        {InstallResult::NotBootMode, K::Warning,
         "The I/O firmware is not in BOOT-Load Mode.\rPlease contact technical "
         "support.\r\rIOFW_NOT_BOOTMODE\r\r"},
        {InstallResult::EraseError, K::Warning,
         "An error occoured while erasing the flash memory for the I/O firmware.\rPlease "
         "contact technical support.\r\rIOFW_FLASH_ERASE_ERROR\r\r"},
        {InstallResult::Timeout, K::Error, "RS232 Timeout.\rIOFW_ERROR_TIMEOUT\r\r"},
    };
    const QString answerText = QString::fromLatin1(answer);
    for (const Entry &m : messages) {
        if (m.result != result)
            continue;
        QString text = QString::fromLatin1(m.text);
        // Only the FileNotFound text has a %1 for the file name.
        if (result == InstallResult::FileNotFound)
            text = text.arg(fileName);
        return {m.kind, text + answerText};
    }
    // PortError and any result not in the table get this generic text, followed by the port's
    // error text when there is one.
    QString text = QStringLiteral("An error was encountered while updating the I/O Firmware.\r\r");
    if (!portErrorText.isEmpty())
        text += portErrorText + QStringLiteral("\r\r");
    return {K::Error, text + answerText};
}

InstallResult installAndReport(SerialLink &link, const QString &fileName, const InstallViews &views)
{
    const InstallResult result = installFirmware(link, fileName, views);
    const InstallOutcome message
        = resultMessage(result, fileName, link.answer(), link.failureText());
    MessageBox::show(message.kind, MessageTitle, message.text);
    link.close();
    return result;
}
