#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Where the parts of a device-independent bitmap lie, as its header tells.
// Both sides of the plug-in helper judge a picture by it before they follow
// any of its fields: the header comes from a plug-in, or from a helper that a
// plug-in may have tampered with.
struct DibLayout
{
    int width = 0;
    int height = 0; // rows, whichever way they run
    bool topDown = false;
    int depth = 0;           // bits per pixel
    size_t headerSize = 0;   // where the colour table starts
    size_t colours = 0;      // entries in the colour table
    size_t stride = 0;       // bytes per row, padded to 4

    size_t infoSize() const { return headerSize + colours * 4; }
    size_t bitsSize() const { return stride * size_t(height); }
};

// A picture of more pixels than 16384 x 16384, or a header with its colour
// table larger than this many bytes, is taken for a broken header.
inline constexpr int64_t kMaxDibPixels = int64_t(1) << 28;
inline constexpr size_t kMaxDibInfoBytes = 64 * 1024;

// The layout of the header at info when the header, with its colour table,
// lies within infoBytes and describes a picture we can draw; nothing
// otherwise.
std::optional<DibLayout> dibLayout(const void *info, size_t infoBytes);
