/*
 * Seven labels are stacked over the banner's left end, and a timer calls advance every TickMs to
 * bump a tick count and show only the label for that tick. start and stopAtRest only start the
 * timer and set or clear a pending flag. advance does the actual stopping.
 */
#include "Spinner.h"

#include <QLabel>
#include <QTimer>

Spinner::Spinner(QWidget *banner) : QObject(banner), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("spinner"));
    for (int i = 0; i < Artwork::SpinFrames; ++i) {
        auto *frame = new QLabel(banner);
        frame->setObjectName(QStringLiteral("spinFrame%1").arg(i + 1));
        frame->setGeometry(0, 0, Artwork::SpinWidth, Artwork::BannerHeight);
        frame->setPixmap(Artwork::spinnerFrame(i + 1));
        frame->setCursor(Qt::SizeAllCursor);
        // Only the first label, the rest frame, is visible until the timer first fires.
        frame->setVisible(i == 0);
        m_frames[i] = frame;
    }
    m_timer->setObjectName(QStringLiteral("spinTimer"));
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &Spinner::advance);
}

void Spinner::start()
{
    m_stopPending = false;
    m_timer->start();
}

void Spinner::stopAtRest()
{
    m_stopPending = true;
}

bool Spinner::isTurning() const
{
    return m_timer->isActive();
}

void Spinner::advance()
{
    // After the increment the count runs 2 to 14, and 15 folds back to 1. From tick 14 the next
    // tick is 1, so ticks 8 to 14 and 1 all show the rest frame.
    if (++m_tick == 15)
        m_tick = 1;
    const int frame = m_tick >= 2 && m_tick <= 7 ? m_tick : 1;
    for (int i = 0; i < Artwork::SpinFrames; ++i)
        m_frames[i]->setVisible(i + 1 == frame);
    // With a stop pending at tick 5, frames 6 and 7 still show and the timer halts on tick 8, the
    // first rest tick.
    if (frame == 1 && m_stopPending) {
        m_stopPending = false;
        m_timer->stop();
    }
}
