#pragma once

#include <array>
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

// The longest side a picture of the engine's formats has.
inline constexpr int kMaxSide = 65535;

// Sizes the file states, checked before anything is allocated: each side at
// least 1 and at most kMaxSide, and no more pixels than the stream can hold at
// most pixels per byte its densest command gives (a forged header otherwise
// asks for gigabytes).
void checkSize(uint64_t width, uint64_t height, uint64_t streamBytes, uint64_t pixelsPerByte);

} // namespace engine
