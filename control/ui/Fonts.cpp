/*
 * Picks fonts by family with a system fallback, and shrinks a button's font until its caption
 * fits.
 */
#include "Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>

QFont namedFont(const QString &family, int pointSize, bool fixedPitch)
{
    QFont f;
    if (QFontDatabase::hasFamily(family))
        f = QFont(family);
    else
        f = QFontDatabase::systemFont(fixedPitch ? QFontDatabase::FixedFont
                                                 : QFontDatabase::GeneralFont);
    f.setPointSize(pointSize);
    return f;
}

QFont formFont(int pointSize)
{
    return namedFont(QStringLiteral("MS Sans Serif"), pointSize);
}

void fitText(QPushButton *button)
{
    QFont f = button->font();
    // Eight pixels less than the button's width are left as margin.
    const int room = button->width() - 8;
    for (int stretch : {QFont::SemiCondensed, QFont::Condensed, QFont::ExtraCondensed}) {
        if (QFontMetrics(f).horizontalAdvance(button->text()) <= room)
            break;
        f.setStretch(stretch);
    }
    // After the narrower stretches, the font steps down half a point at a time and stops at 6
    // points even if the text still overflows; from 8 pt that is at most four steps.
    while (QFontMetrics(f).horizontalAdvance(button->text()) > room && f.pointSizeF() > 6)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    button->setFont(f);
}
