#pragma once

#include "Bytes.h"
#include "Picture.h"

// PMS pictures: the "PM" header (versions 1 and 2, 8-bit paletted or RGB565
// with an optional alpha plane) and the older 32-byte header without magic.
namespace engine::pms {

// The first bytes of a file (any length) start a PM header with a bit depth
// the decoder knows.
bool hasPmHeader(ByteView head);
// The first bytes pass every check of the older header. It has no magic, so
// a file of zeros passes too; callers also look at the file name.
bool hasLegacyHeader(ByteView head);

// Throws BrokenData.
Picture decode(ByteView file);
Picture decodeLegacy(ByteView file);

} // namespace engine::pms
