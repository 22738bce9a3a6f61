#pragma once

#include "BmpFile.h"

#include <QString>

#include <cstdint>
#include <vector>

// The open PMS saver: a BMP file becomes a PMS picture beside it, under the
// same name with the extension ".pms". An 8-bit BMP stays paletted; any
// other depth becomes 16-bit, with an alpha plane when the BMP has alpha.
namespace pmssaving {

// Returns the path written. Throws Error naming the file.
QString save(const QString &bmpPath);

// The PMS file of a picture as read from a BMP. Throws Error when a side
// does not fit the format.
std::vector<uint8_t> encode(const bmpfile::Bitmap &bitmap);

} // namespace pmssaving
