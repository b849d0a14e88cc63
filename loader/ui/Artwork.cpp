/*
 * Paints the loader's artwork with QPainter: a banner with a gradient background and titles, the
 * frames of a busy spinner, and a 32-pixel information icon. Each pixmap is drawn afresh on every
 * call. The banner's glow and the spinner use the same centre point and the same SpinWidth strip.
 * A spinner frame is transparent except for its track ring, the sweep for that frame and the chip
 * in the middle.
 */
#include "Artwork.h"

#include <QConicalGradient>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace Artwork {

namespace {

const QColor Navy(12, 34, 72);
const QColor Steel(28, 78, 128);
const QColor Accent(240, 140, 30);
const QPointF SpinCentre(62, 47);
constexpr double RingRadius = 30;

QFont bannerFont(int pixelSize, int weight, double spacing = 0)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    // Absolute spacing adds that many pixels between letters.
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

void paintBackground(QPainter &p)
{
    // Runs diagonally from the top-left corner to the bottom-right corner.
    QLinearGradient sky(0, 0, BannerWidth, BannerHeight);
    sky.setColorAt(0, Navy);
    sky.setColorAt(0.55, Steel);
    sky.setColorAt(1, QColor(60, 120, 170));
    p.fillRect(0, 0, BannerWidth, BannerHeight, sky);
    // Faint diagonal bands give the flat gradient some depth.
    p.setPen(Qt::NoPen);
    // Each band is 22 pixels wide and leans 60 pixels to the left from top to bottom. The loop
    // runs past the right edge so that bands whose top lies beyond it still cover the lower right
    // corner.
    for (int x = 180; x < BannerWidth + 100; x += 46) {
        QPainterPath band;
        band.moveTo(x, 0);
        band.lineTo(x + 22, 0);
        band.lineTo(x - 38, BannerHeight);
        band.lineTo(x - 60, BannerHeight);
        band.closeSubpath();
        p.fillPath(band, QColor(255, 255, 255, 10));
    }
    // Radius 58 around the spinner centre, fading to transparent; only the left strip of SpinWidth
    // is filled.
    QRadialGradient glow(SpinCentre, 58);
    glow.setColorAt(0, QColor(255, 255, 255, 40));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, SpinWidth, BannerHeight), glow);
    // A 4-pixel accent line along the bottom edge.
    p.fillRect(QRectF(0, BannerHeight - 4, BannerWidth, 4), Accent);
}

void paintTitles(QPainter &p)
{
    p.setPen(QColor(255, 255, 255, 170));
    p.setFont(bannerFont(11, QFont::Bold, 3));
    p.drawText(QPointF(132, 24), QStringLiteral("ORVENNE"));
    p.setPen(Qt::white);
    const QFont product = bannerFont(38, QFont::Black, 1);
    p.setFont(product);
    p.drawText(QPointF(130, 64), QStringLiteral("VG2218"));
    // The subtitle starts after the product name, whatever width the font gives it.
    const qreal x = 130 + QFontMetricsF(product).horizontalAdvance(QStringLiteral("VG2218")) + 18;
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(QPointF(x - 9, 34), QPointF(x - 9, 70));
    p.setFont(bannerFont(13, QFont::DemiBold));
    p.setPen(QColor(220, 232, 245));
    p.drawText(QPointF(x, 50), QStringLiteral("I/O & Ethernet Module"));
    p.setPen(Accent.lighter(120));
    p.drawText(QPointF(x, 67), QStringLiteral("Firmware Loader"));
    p.setPen(QColor(255, 255, 255, 120));
    p.setFont(bannerFont(9, QFont::Normal));
    p.drawText(QPointF(132, 84), QStringLiteral("for the VG7100 instrument mainframe"));
}

// A small chip in the middle of the ring: the module the loader talks to.
void paintChip(QPainter &p)
{
    // A 22-pixel square centred on the spinner point, well inside the 30-pixel ring.
    const QRectF body(SpinCentre.x() - 11, SpinCentre.y() - 11, 22, 22);
    p.setPen(QPen(QColor(210, 225, 240), 2, Qt::SolidLine, Qt::RoundCap));
    // Three pins per side, 6.5 pixels apart and 4 pixels long each. They are drawn before the body
    // so that the body's outline covers their inner ends.
    for (int i = -1; i <= 1; ++i) {
        const double o = i * 6.5;
        p.drawLine(QPointF(SpinCentre.x() + o, body.top() - 4),
                   QPointF(SpinCentre.x() + o, body.top()));
        p.drawLine(QPointF(SpinCentre.x() + o, body.bottom()),
                   QPointF(SpinCentre.x() + o, body.bottom() + 4));
        p.drawLine(QPointF(body.left() - 4, SpinCentre.y() + o),
                   QPointF(body.left(), SpinCentre.y() + o));
        p.drawLine(QPointF(body.right(), SpinCentre.y() + o),
                   QPointF(body.right() + 4, SpinCentre.y() + o));
    }
    QLinearGradient face(body.topLeft(), body.bottomRight());
    face.setColorAt(0, QColor(60, 70, 84));
    face.setColorAt(1, QColor(22, 28, 36));
    p.setPen(QPen(QColor(230, 238, 246), 1));
    p.setBrush(face);
    p.drawRoundedRect(body, 3, 3);
    p.setPen(Accent);
    p.setFont(bannerFont(8, QFont::Bold));
    p.drawText(body, Qt::AlignCenter, QStringLiteral("IO"));
}

void paintTrack(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 55), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(SpinCentre, RingRadius, RingRadius);
}

// A bright head with a fading tail, turned 60 degrees clockwise per frame.
void paintSweep(QPainter &p, int step)
{
    // Step 0 points the head to 12 o'clock. Each step subtracts 60 degrees, so six steps make one
    // clockwise turn.
    const double head = 90.0 - 60.0 * step; // degrees, counter-clockwise from 3 o'clock
    const QRectF ring(SpinCentre.x() - RingRadius, SpinCentre.y() - RingRadius, 2 * RingRadius,
                      2 * RingRadius);
    // The conical gradient runs counter-clockwise from the head and fades out over the first third
    // of a turn, about the 120 degrees the arc covers behind the head.
    QConicalGradient tail(SpinCentre, head);
    tail.setColorAt(0, QColor(255, 196, 110, 255));
    tail.setColorAt(0.33, QColor(255, 160, 40, 0));
    tail.setColorAt(1, QColor(255, 160, 40, 0));
    p.setPen(QPen(QBrush(tail), 6, Qt::SolidLine, Qt::FlatCap));
    // Qt arc angles are in sixteenths of a degree. The span runs counter-clockwise from the head,
    // which puts it behind the head as the sweep turns clockwise.
    p.drawArc(ring, static_cast<int>(head * 16), 120 * 16);
    const double rad = head * M_PI / 180.0;
    // Screen y grows downward, hence the minus: at 90 degrees the tip is at (62, 17).
    const QPointF tip(SpinCentre.x() + RingRadius * std::cos(rad),
                      SpinCentre.y() - RingRadius * std::sin(rad));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 200));
    p.drawEllipse(tip, 4.2, 4.2);
}

} // namespace

QPixmap bannerPicture()
{
    // No fill is needed because the background gradient covers every pixel.
    QPixmap pm(BannerWidth, BannerHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(p);
    paintTitles(p);
    return pm;
}

QPixmap spinnerFrame(int frame)
{
    QPixmap pm(SpinWidth, BannerHeight);
    // Everything outside the ring, the sweep and the chip stays transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paintTrack(p);
    // Frames below 2 show only the ring and the chip. Frame 2 draws step 0, frame 3 draws step 1,
    // and so on up to SpinFrames.
    if (frame >= 2 && frame <= SpinFrames)
        paintSweep(p, frame - 2);
    // The chip is drawn last, on top of the sweep.
    paintChip(p);
    return pm;
}

QPixmap infoIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ball(QPointF(12, 10), 22);
    ball.setColorAt(0, QColor(110, 170, 240));
    ball.setColorAt(1, QColor(20, 70, 160));
    p.setPen(QPen(QColor(12, 40, 100), 1));
    p.setBrush(ball);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.6, 2.6);
    // The stem of the "i"; the two rectangles after it add its top-left serif and its foot.
    p.drawRoundedRect(QRectF(13.5, 13.5, 5, 12), 1.5, 1.5);
    p.drawRect(QRectF(11.5, 13.5, 4, 2.2));
    p.drawRect(QRectF(11.5, 23.6, 9, 2.2));
    return pm;
}

} // namespace Artwork
