#pragma once

#include "Bmp.h"

#include <QString>

// A BMP file as the PMS saver needs it: the picture, and what the file says
// about its depth and its alpha.
namespace bmpfile {

using Bitmap = engine::bmp::Bitmap;

// Throws Error naming the file when it cannot be read, is cut short or is no
// BMP.
Bitmap read(const QString &path);

} // namespace bmpfile
