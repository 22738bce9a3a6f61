#pragma once

#include "Bmp.h"

#include <cstdint>
#include <string>
#include <vector>

// The open PMS saver: a BMP file becomes a PMS picture beside it, under the
// same name with the extension ".pms". An 8-bit BMP stays paletted; any
// other depth becomes 16-bit, with an alpha plane when the BMP has alpha.
// Standard C++ only, so that the saver, started once a picture, loads no Qt.
// Paths are the file system's bytes.
namespace pmssaving {

// Returns the path written. Throws toolframe::Failure naming the file when
// the BMP cannot be read, is cut short or is no BMP, or the PMS cannot be
// written; the old PMS file then stays.
std::string save(const std::string &bmpPath);

// The PMS file of a picture as read from a BMP. Throws toolframe::Failure
// when a side does not fit the format.
std::vector<uint8_t> encode(const engine::bmp::Bitmap &bitmap);

// The path with the extension of its file name replaced (or added).
std::string changeExtension(const std::string &path, const std::string &newExtensionWithDot);

} // namespace pmssaving
