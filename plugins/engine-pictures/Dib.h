#pragma once

#include "Picture.h"

// A decoded picture as the host takes it: a BITMAPINFO (header and, for
// indexed pictures, 256 colour quads) and bottom-up rows padded to 4 bytes.
// Indexed pictures are 8-bit, RGB 24-bit, RGBA 32-bit with straight alpha.
namespace engine::dib {

// Both blocks malloc'ed for the host. Throws std::bad_alloc.
void handOver(const Picture &picture, void **info, void **bits);

} // namespace engine::dib
