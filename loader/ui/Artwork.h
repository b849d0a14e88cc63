#pragma once

#include <QPixmap>

// The loader's pictures are drawn at start rather than shipped, so they stay sharp on any
// screen scale and need no resource files.
namespace Artwork {

constexpr int BannerWidth = 577;
constexpr int BannerHeight = 98;
constexpr int SpinWidth = 124;
constexpr int SpinFrames = 7;

// The product banner; its left 124 pixels are the spinner's backdrop.
QPixmap bannerPicture();

// Frame 1 is the rest frame; frames 2 to 7 sweep the ring once around. Transparent outside
// the spinner itself, so the banner shows through.
QPixmap spinnerFrame(int frame);

// The 32x32 information button.
QPixmap infoIcon();

} // namespace Artwork
