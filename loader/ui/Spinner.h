#pragma once

#include "Artwork.h"

#include <QObject>
#include <array>

class QLabel;
class QTimer;
class QWidget;

// The ring at the banner's left end that turns while the loader talks to the module. One turn
// is 14 ticks: frames 2 to 7 once each, then the rest frame for the other eight. A stop takes
// effect only on the rest frame, so the animation always ends there.
class Spinner : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 150;
    using Frames = std::array<QLabel *, Artwork::SpinFrames>;

    // Lays the frames over the banner's left end, the rest frame showing.
    explicit Spinner(QWidget *banner);

    // Turns on from where the count stands; a stop still pending from an earlier start would
    // otherwise end this turn early, so it is dropped.
    void start();
    // The animation stops when it next reaches the rest frame.
    void stopAtRest();
    // One tick of the animation; the timer calls it.
    void advance();

    bool isTurning() const;
    bool stopPending() const { return m_stopPending; }
    // Where the count stands in its turn, 1 to 14.
    int tick() const { return m_tick; }
    const Frames &frames() const { return m_frames; }

private:
    Frames m_frames {};
    QTimer *m_timer;
    int m_tick = 1;
    bool m_stopPending = false;
};
