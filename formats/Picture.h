#pragma once

#include "Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A decoded picture, rows top-down without padding. Indexed pictures carry a
// 256-entry colour table (unused entries black); the others carry R, G, B
// and, with alpha, A per pixel.
struct Picture
{
    enum class Kind { Indexed, Rgb, Rgba };

    Kind kind = Kind::Indexed;
    int width = 0;
    int height = 0;
    int x = 0; // display position the file names
    int y = 0;
    std::vector<uint8_t> pixels;
    std::array<std::array<uint8_t, 3>, 256> palette{};

    int channels() const { return kind == Kind::Indexed ? 1 : kind == Kind::Rgb ? 3 : 4; }
};

// Memory a decoder puts pixels in: row y of the picture (from the top)
// begins at top + y * stride, a stride that is negative for rows kept
// bottom-up. A pixel is channels() bytes: the index, or R, G, B(, A), or with
// bgr B, G, R(, A) as Windows bitmaps keep them.
struct Canvas
{
    uint8_t *top = nullptr;
    std::ptrdiff_t stride = 0;
    bool bgr = false;

    uint8_t *row(int y) const { return top + std::ptrdiff_t(y) * stride; }
};

// A decoder in two steps, so that the pixels can go straight into memory of
// the caller's: the picture without its pixels (kind, sides, position,
// palette) from the header, then the pixels onto a canvas of that shape.
// Both throw BrokenData; the canvas may then hold some rows.
using ShapeReader = Picture (*)(ByteView file);
using PixelDecoder = void (*)(ByteView file, const Canvas &canvas);

// The picture with its pixels in a block of its own, rows top-down.
Picture decodeWhole(ByteView file, ShapeReader shape, PixelDecoder onto);
// A decoded picture's pixels onto a canvas of its shape.
void copyOnto(const Picture &picture, const Canvas &canvas);

// The longest side a picture of the engine's formats has.
inline constexpr int kMaxSide = 65535;

// Sizes the file states, checked before anything is allocated: each side at
// least 1 and at most kMaxSide, and no more pixels than the stream can hold at
// most pixels per byte its densest command gives (a forged header otherwise
// asks for gigabytes).
void checkSize(uint64_t width, uint64_t height, uint64_t streamBytes, uint64_t pixelsPerByte);

} // namespace engine
