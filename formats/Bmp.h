#pragma once

#include "Bytes.h"

#include <array>
#include <cstdint>
#include <vector>

// Windows bitmaps: a reader for the kit's PMS saver, and what the other
// readers need beyond their own: they draw the rows a cut-off file lacks as
// black, so a picture short of its pixels must be told before it is read.
namespace engine::bmp {

// True when the header promises pixels the file does not hold: the pixel
// offset lies past the end, or the rows (for uncompressed pictures) or the
// stated image size (for run-length ones) run past it. Bytes that are no
// BMP header at all are the reader's to refuse, and answer false.
bool cutShort(ByteView file);

// A BMP file's picture: an 8-bit one as its indices and colour table, any
// other depth as colours.
struct Bitmap
{
    int width = 0, height = 0;
    bool paletted8 = false;
    // paletted8: rows top-down, and R, G, B of each entry (those the file
    // leaves out black).
    std::vector<uint8_t> indices;
    std::array<std::array<uint8_t, 3>, 256> palette{};
    // Otherwise: 0xAARRGGBB, rows top-down; alpha is 255 unless hasAlpha.
    std::vector<uint32_t> argb;
    // The file carries alpha: a header with an alpha mask, or 32-bit plain
    // pixels whose fourth bytes are not all zero (their custom for alpha).
    bool hasAlpha = false;
};

// Every header (OS/2 core, Windows 3 to 5), 1, 4, 8, 16, 24 and 32 bits a
// pixel, plain, run-length (4 and 8 bits) and bit-field pixels, rows bottom-up
// or top-down. Pixels a run-length picture skips are index 0. Throws
// BrokenData for anything else, and for a file short of its pixels.
Bitmap read(ByteView file);

} // namespace engine::bmp
