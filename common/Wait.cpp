/*
 * Implements the waits by pumping the Qt event loop against a deadline of passes × PassMs
 * milliseconds, with a single-shot timer to wake the blocked dispatcher.
 */
#include "Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace Wait {

bool until(const std::function<bool()> &cond, int passes)
{
    // A condition that already holds returns at once, without touching the event loop.
    if (cond())
        return true;
    // For example, 100 passes give a budget of 1000 ms.
    const int budgetMs = passes * PassMs;
    QDeadlineTimer deadline(budgetMs, Qt::PreciseTimer);
    // The timer only exists to wake the dispatcher when the budget runs out.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    wake.start(budgetMs);
    while (!cond()) {
        // Once the deadline has passed, the condition is checked one last time, so an event
        // handled in the final dispatch still counts.
        if (deadline.hasExpired())
            return cond();
        // Blocks until some event arrives; the wake timer guarantees that one arrives at the
        // deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void processFor(int passes)
{
    // The condition never holds, so this always spends the whole budget.
    until([] { return false; }, passes);
}

void sleep(int ms)
{
    // Blocks the calling thread; no events, timers or repaints run meanwhile.
    QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace Wait
