#pragma once

#include "MessageBox.h"

#include <QByteArray>
#include <QString>
#include <functional>

class SerialLink;

// What a run shows while it goes. Every member may be left empty; its updates are then skipped.
struct InstallViews
{
    std::function<void(const QString &)> StatusPanel;
    std::function<void(const QString &)> PercentPanel;
    std::function<void(int position, int maximum)> ProgressBar;
    std::function<void()> StartSpin; // enables tmrSpin
    std::function<void()> StopSpin; // sets StopSpin: the spinner stops at its next rest frame
};

// Share of the file done once `acknowledged` of `total` lines are through, rounded to the
// nearest integer with halves going to the even neighbour.
int ProgressPercent(int acknowledged, int total);
QString PercentText(int percent);

// Arms and erases the flash, arms and switches to programming, then sends the file line by
// line, each acknowledged before the next. Returns one of the IOFW_ codes.
int InstallFirmware(SerialLink &link, const QString &FileName, const InstallViews &views = {});

struct InstallOutcome
{
    MessageBox::Kind Kind;
    QString Text;
};

// The message that reports a run's result; it always ends with the module's last answer.
InstallOutcome ResultMessage(int code, const QString &fileName, const QByteArray &RxData,
                             const QString &portErrorText = {});

// The Start button's work below the window: the run, its message, and the port closed.
int InstallAndReport(SerialLink &link, const QString &FileName, const InstallViews &views = {});
