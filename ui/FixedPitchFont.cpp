/*
 * Checks with QFontInfo whether the matched font really is fixed pitch; if not, takes the
 * desktop's fixed font, then sets the size.
 */
#include "FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>

QFont fixedPitchFont(int pixelSize)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}
