#pragma once

#include "BootProtocol.h"
#include "MessageBox.h"

#include <QByteArray>
#include <QString>
#include <functional>

class SerialLink;

// What a run shows while it goes. Every member may be left empty; its updates are then skipped.
struct InstallViews
{
    std::function<void(const QString &)> showStatus;
    std::function<void(const QString &)> showPercent;
    std::function<void(int position, int maximum)> showProgress;
    std::function<void()> startSpinner;
    std::function<void()> stopSpinner; // the spinner stops at its next rest frame
};

// Share of the file done once `acknowledged` of `total` lines are through, rounded to the
// nearest integer with halves going to the even neighbour.
int progressPercent(int acknowledged, int total);
QString percentText(int percent);

// Arms and erases the flash, arms and switches to programming, then sends the file line by
// line, each acknowledged before the next.
InstallResult installFirmware(SerialLink &link, const QString &fileName,
                              const InstallViews &views = {});

struct InstallOutcome
{
    MessageBox::Kind kind;
    QString text;
};

// The message that reports a run's result; it always ends with the module's last answer.
InstallOutcome resultMessage(InstallResult result, const QString &fileName,
                             const QByteArray &answer, const QString &portErrorText = {});

// The Start button's work below the window: the run, its message, and the port closed.
InstallResult installAndReport(SerialLink &link, const QString &fileName,
                               const InstallViews &views = {});
