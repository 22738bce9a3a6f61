#pragma once

#include <QRgb>

// A colour as a 16-bit PMS keeps it: 5, 6 and 5 bits, widened back by
// repeating the top bits, the way the picture plug-in hands it out.
inline QRgb through565(QRgb p)
{
    const int r = qRed(p) >> 3, g = qGreen(p) >> 2, b = qBlue(p) >> 3;
    return qRgba((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), qAlpha(p));
}
