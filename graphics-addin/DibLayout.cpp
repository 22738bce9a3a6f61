/*
 * Copies a bitmap info header out of the given bytes and works out where its colour table and
 * pixel rows lie. A layout comes back only for an uncompressed picture of a listed depth that fits
 * within the size limits.
 */
#include "DibLayout.h"

#include "spi.h"

#include <algorithm>
#include <cstring>

std::optional<DibLayout> dibLayout(const void *info, size_t infoBytes)
{
    SpiBitmapInfoHeader h;
    if (!info || infoBytes < sizeof h)
        return std::nullopt;
    std::memcpy(&h, info, sizeof h);
    DibLayout layout;
    layout.width = h.biWidth;
    layout.topDown = h.biHeight < 0;
    // A negative height means the rows run top-down; negating in 64 bits keeps the most negative
    // int from overflowing.
    const int64_t rows = layout.topDown ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    layout.depth = h.biBitCount;
    layout.headerSize = h.biSize;
    if (layout.headerSize < sizeof h || layout.headerSize > std::min(infoBytes, kMaxDibInfoBytes) || h.biCompression != 0)
        return std::nullopt;
    if (layout.width <= 0 || rows <= 0 || int64_t(layout.width) * rows > kMaxDibPixels)
        return std::nullopt;
    switch (layout.depth) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
    }
    layout.height = int(rows);
    if (layout.depth <= 8) {
        const size_t most = size_t(1) << layout.depth;
        if (h.biClrUsed > most)
            return std::nullopt;
        layout.colours = h.biClrUsed ? h.biClrUsed : most;
        // Each colour table entry takes 4 bytes after the header.
        if (layout.colours > (infoBytes - layout.headerSize) / 4)
            return std::nullopt;
    }
    if (layout.infoSize() > kMaxDibInfoBytes)
        return std::nullopt;
    // Each row is padded to 32 bits: width 10 at depth 24 gives (240 + 31) / 32 * 4 = 32 bytes.
    layout.stride = (size_t(layout.width) * size_t(layout.depth) + 31) / 32 * 4;
    return layout;
}
