#pragma once

#include <QImage>
#include <QString>

// A BMP file as the PMS saver needs it: the picture, and what the file says
// about its depth and its alpha.
namespace bmpfile {

struct Bitmap
{
    QImage image;            // Indexed8 when paletted8, else ARGB32 or RGB32
    bool paletted8 = false;  // 8 bits per pixel with a colour table
    bool hasAlpha = false;
};

// Throws Error naming the file when it cannot be read or is no BMP.
Bitmap read(const QString &path);

} // namespace bmpfile
