#pragma once

#include "Bytes.h"

// Windows bitmaps, as far as the kit needs more than a reader gives: readers
// draw the rows a cut-off file lacks as black, so a picture short of its
// pixels must be told before it is read.
namespace engine::bmp {

// True when the header promises pixels the file does not hold: the pixel
// offset lies past the end, or the rows (for uncompressed pictures) or the
// stated image size (for run-length ones) run past it. Bytes that are no
// BMP header at all are the reader's to refuse, and answer false.
bool cutShort(ByteView file);

} // namespace engine::bmp
