#pragma once

#include <QFont>

// The forms' font: "MS Sans Serif" where installed, else the system's UI font, at that size.
QFont formFont(int pointSize = 8);
// A named font where installed, else the system's font of that kind, at that size.
QFont namedFont(const QString &family, int pointSize, bool fixedPitch = false);

class QPushButton;
// Narrows a button's font until its caption fits, where the font is wider than the design's.
void fitText(QPushButton *button);
