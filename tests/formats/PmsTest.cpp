/*
 * Round-trips PMS pictures through pms::encode and pms::decode. 8-bit paletted pictures must come
 * back index for index, and 16-bit high-colour ones, with or without an 8-bit alpha plane, pixel
 * for pixel once narrowed back to 5-6-5. Pictures come from one generator whose rows cycle through
 * every run command, at sizes from one pixel up to kMaxSide wide. Sides below 1 or above kMaxSide
 * make either encoder throw BeyondFormat.
 */
#include "Pms.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace engine;

// Rows for every run command, in turn: noise (literals), noise shifted
// right, noise again, shifted left (the 16-bit diagonal copies), the row
// before the one above, the row above, flat runs longer than one command
// holds, alternating pairs, and neighbours alike but for their low bits.
template<typename Pixel>
std::vector<Pixel> rowsOfEveryKind(int width, int height, Pixel noise(uint32_t), Pixel nearby(Pixel, uint32_t))
{
    // Seeded with the pixel count, so each size gets the same picture on every run.
    std::mt19937 random(unsigned(width * height));
    std::vector<Pixel> pixels(size_t(width) * size_t(height));
    const auto at = [&](int x, int y) -> Pixel & { return pixels[size_t(y) * size_t(width) + size_t(x)]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Pixel &p = at(x, y);
            // No row kind reaches back further than its own y % 9, so y is always large enough for
            // the rows it copies.
            switch (y % 9) {
            case 0: case 2: p = noise(random()); break;
            case 1: p = x > 0 ? at(x - 1, y - 1) : noise(random()); break;
            case 3: p = x + 1 < width ? at(x + 1, y - 1) : noise(random()); break;
            case 4: p = at(x, y - 2); break;
            case 5: p = at(x, y - 1); break;
            // 280 copies of the first pixel of the row above, then 20 noisy pixels, repeating
            // every 300.
            case 6: p = x % 300 < 280 ? at(0, y - 1) : noise(random()); break;
            case 7: p = at(x % 2, y - 1); break;
            case 8: p = x > 0 ? nearby(at(x - 1, y), random()) : noise(random()); break;
            }
        }
    }
    return pixels;
}

// Neighbours differ only in the two low bits of the index.
std::vector<uint8_t> indices(int width, int height)
{
    return rowsOfEveryKind<uint8_t>(
        width, height, [](uint32_t r) { return uint8_t(r); },
        [](uint8_t p, uint32_t r) { return uint8_t(p ^ (r & 3)); });
}

std::vector<uint16_t> colours(int width, int height)
{
    // Bits outside 0xE61C may differ within a run of the shared-high-bits command.
    return rowsOfEveryKind<uint16_t>(
        width, height, [](uint32_t r) { return uint16_t(r); },
        [](uint16_t p, uint32_t r) { return uint16_t((p & 0xE61C) | (r & ~0xE61Cu & 0xFFFF)); });
}

struct Size
{
    int width, height;
};
// A width of 600 holds two rounds of the 300-pixel pattern, and kMaxSide gives the widest row
// allowed.
const Size kSizes[] = {{1, 1}, {2, 3}, {600, 22}, {kMaxSide, 2}};

TEST(PmsFormat, PalettedPicturesComeBackIndexForIndex)
{
    for (const Size &s : kSizes) {
        SCOPED_TRACE(s.width);
        pms::Paletted written{s.width, s.height, indices(s.width, s.height), {}};
        for (size_t i = 0; i < written.palette.size(); ++i)
            written.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
        const std::vector<uint8_t> file = pms::encode(written);
        ASSERT_TRUE(pms::hasPmHeader({file.data(), file.size()}));

        const Picture read = pms::decode({file.data(), file.size()});
        EXPECT_EQ(read.kind, Picture::Kind::Indexed);
        EXPECT_EQ(read.width, s.width);
        EXPECT_EQ(read.height, s.height);
        EXPECT_EQ(read.pixels, written.indices);
        EXPECT_EQ(read.palette, written.palette);
    }
}

TEST(PmsFormat, HighColourPicturesComeBackPixelForPixelWithAndWithoutAlpha)
{
    for (bool withAlpha : {false, true})
        for (const Size &s : kSizes) {
            SCOPED_TRACE(testing::Message() << s.width << (withAlpha ? " with alpha" : ""));
            pms::HighColour written{s.width, s.height, colours(s.width, s.height), {}};
            if (withAlpha)
                written.alpha = indices(s.width, s.height);
            const std::vector<uint8_t> file = pms::encode(written);

            const Picture read = pms::decode({file.data(), file.size()});
            EXPECT_EQ(read.kind, withAlpha ? Picture::Kind::Rgba : Picture::Kind::Rgb);
            ASSERT_EQ(read.width, s.width);
            ASSERT_EQ(read.height, s.height);
            // Three channels for Rgb and four for Rgba; pixel i starts at i × channels.
            const size_t channels = size_t(read.channels());
            size_t mismatches = 0;
            for (size_t i = 0; i < written.rgb565.size(); ++i) {
                const uint8_t *p = &read.pixels[i * channels];
                // Widened from 5 and 6 bits by repeating the top bits, so the
                // top bits give the stored colour back.
                mismatches += pms::rgb565(p[0], p[1], p[2]) != written.rgb565[i];
                if (withAlpha)
                    mismatches += p[3] != written.alpha[i];
            }
            // Mismatches are counted, so a bad picture gives one failure instead of one per pixel.
            EXPECT_EQ(mismatches, 0u);
        }
}

TEST(PmsFormat, SidesOutsideOneToTheLongestAreRefused)
{
    const Size outside[] = {{0, 1}, {1, 0}, {-1, 1}, {kMaxSide + 1, 1}, {1, kMaxSide + 1}};
    for (const Size &s : outside) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        // Non-positive sides get an empty vector instead of a product that wraps around in size_t.
        const size_t count = s.width > 0 && s.height > 0 ? size_t(s.width) * size_t(s.height) : 0;
        EXPECT_THROW(pms::encode(pms::Paletted{s.width, s.height, std::vector<uint8_t>(count), {}}), BeyondFormat);
        EXPECT_THROW(pms::encode(pms::HighColour{s.width, s.height, std::vector<uint16_t>(count), {}}), BeyondFormat);
    }
}

} // namespace
