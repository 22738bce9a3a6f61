/*
 * Helpers shared by the picture decoders. checkSize rejects sizes a stream cannot hold before
 * anything is allocated. decodeWhole runs a decoder's shape step, sizes a block from it and
 * decodes onto that block. copyOnto moves an already decoded picture onto a caller's canvas.
 */
#include "Picture.h"

#include <cstring>

namespace engine {

void checkSize(uint64_t width, uint64_t height, uint64_t streamBytes, uint64_t pixelsPerByte)
{
    if (width == 0 || height == 0 || width > uint64_t(kMaxSide) || height > uint64_t(kMaxSide))
        broken("picture size out of range");
    // Each side is at most 65535, so their product fits 64 bits.
    if (width * height > streamBytes * pixelsPerByte)
        broken("picture larger than its stream can hold");
}

Picture decodeWhole(ByteView file, ShapeReader shape, PixelDecoder onto)
{
    Picture picture = shape(file);
    const size_t rowBytes = size_t(picture.width) * size_t(picture.channels());
    picture.pixels.resize(rowBytes * size_t(picture.height));
    // The canvas spans the whole block with a positive stride and RGB order, so rows come out
    // top-down.
    onto(file, {picture.pixels.data(), std::ptrdiff_t(rowBytes), false});
    return picture;
}

void copyOnto(const Picture &picture, const Canvas &canvas)
{
    const int channels = picture.channels();
    const size_t rowBytes = size_t(picture.width) * size_t(channels);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t *from = &picture.pixels[size_t(y) * rowBytes];
        uint8_t *to = canvas.row(y);
        // Indexed pixels and RGB-order canvases copy a whole row at once. Otherwise the first and
        // third bytes swap, and any alpha stays in place.
        if (channels == 1 || !canvas.bgr) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        for (int x = 0; x < picture.width; ++x, from += channels, to += channels) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            if (channels == 4)
                to[3] = from[3];
        }
    }
}

} // namespace engine
