#pragma once

#include "Bytes.h"
#include "Picture.h"

// QNT pictures: zlib-compressed, predictively filtered colour planes in 2×2
// blocks and an optional alpha plane.
namespace engine::qnt {

bool hasHeader(ByteView head);

// Colour only: RGB; colour and alpha: RGBA; alpha only: indexed with a grey
// ramp. Throws BrokenData. The two steps (see Picture.h) and the whole.
Picture shape(ByteView file);
void decodeOnto(ByteView file, const Canvas &canvas);
Picture decode(ByteView file);

} // namespace engine::qnt
