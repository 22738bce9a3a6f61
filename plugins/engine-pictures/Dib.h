#pragma once

#include "Picture.h"

#include <functional>

// A decoded picture as the host takes it: a BITMAPINFO (header and, for
// indexed pictures, 256 colour quads) and bottom-up rows padded to 4 bytes.
// Indexed pictures are 8-bit, RGB 24-bit, RGBA 32-bit with straight alpha.
namespace engine::dib {

// Both blocks malloc'ed for the host; the pixels are put straight into
// theirs by decode, given a canvas of the shape's size and kind (a picture
// whose pixels are not looked at). Throws std::bad_alloc and what decode
// throws, with nothing handed over.
void handOver(const Picture &shape, const std::function<void(const Canvas &)> &decode, void **info, void **bits);

} // namespace engine::dib
