#pragma once

#include "Bytes.h"
#include "Picture.h"

// VSP pictures: 16 colours in four bit planes, stored in 8-pixel columns.
namespace engine::vsp {

// The header's ranges hold. VSP has no magic, so many files pass; callers
// also look at the file name.
bool hasHeader(ByteView head);

// Indexed, colours 0–15 (the palette bank is the display's business).
// Throws BrokenData.
Picture decode(ByteView file);

} // namespace engine::vsp
