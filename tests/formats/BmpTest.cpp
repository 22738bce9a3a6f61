// The BMP reader against Qt's, on the layouts the PMS saver meets that Qt
// does not write itself: run-length pixels, rows top-down, bit fields, the
// old OS/2 header and a header with an alpha mask.
#include "Bmp.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace engine;

// Appends the low `bytes` bytes of value, least significant first, so 0x1234 with 2 gives 34 12.
void putLe(std::vector<uint8_t> &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

struct Layout
{
    uint32_t infoSize = 40;
    int32_t width = 5, height = 3;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;   // R, G, B (, A): in the header or after it
    std::vector<uint32_t> palette; // 0x00RRGGBB
};

// A BMP file of the layout with the given pixel bytes.
std::vector<uint8_t> bmp(const Layout &l, const std::vector<uint8_t> &pixels)
{
    std::vector<uint8_t> info;
    putLe(info, l.infoSize, 4);
    // A 12-byte info header is the OS/2 form, with a 16-bit width and height and no compression,
    // size or palette-count fields.
    if (l.infoSize == 12) {
        putLe(info, uint32_t(l.width), 2);
        putLe(info, uint32_t(l.height), 2);
        putLe(info, 1, 2);
        putLe(info, l.bitCount, 2);
    } else {
        putLe(info, uint32_t(l.width), 4);
        putLe(info, uint32_t(l.height), 4);
        putLe(info, 1, 2);
        putLe(info, l.bitCount, 2);
        putLe(info, l.compression, 4);
        putLe(info, uint32_t(pixels.size()), 4);
        putLe(info, 2835, 4);
        putLe(info, 2835, 4);
        putLe(info, uint32_t(l.palette.size()), 4);
        putLe(info, 0, 4);
        for (uint32_t m : l.masks)
            putLe(info, m, 4);
        // Pads with zeros to infoSize. At 40 the masks have already pushed the header past that
        // size, so they sit after it; at 124 they fall inside it.
        info.resize(std::max<size_t>(info.size(), l.infoSize), 0);
    }
    for (uint32_t c : l.palette)
        putLe(info, c, l.infoSize == 12 ? 3 : 4);
    std::vector<uint8_t> file{'B', 'M'};
    // The 14-byte file header holds "BM", the whole file's size, four reserved zero bytes and the
    // offset of the pixels.
    putLe(file, uint32_t(14 + info.size() + pixels.size()), 4);
    putLe(file, 0, 4);
    putLe(file, uint32_t(14 + info.size()), 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Even steps from black to white: with 16 entries, entry i is i × 17 in every channel. count must
// be at least 2.
std::vector<uint32_t> grey(int count)
{
    std::vector<uint32_t> table;
    for (int i = 0; i < count; ++i)
        table.push_back(uint32_t(i * 255 / (count - 1)) * 0x010101u);
    return table;
}

// Rows of `bytes`, each padded to 4, `rows` times the same.
std::vector<uint8_t> rowsOf(std::vector<uint8_t> row, int rows)
{
    // Rounds the row up to a multiple of 4 bytes, so 6 becomes 8.
    row.resize((row.size() + 3) / 4 * 4, 0);
    std::vector<uint8_t> out;
    for (int i = 0; i < rows; ++i)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

// Compression 1 and 2 are BMP's 8-bit and 4-bit run-length codes and 3 its bit fields, and a
// negative height stores rows top-down. Qt decodes each file first, and ours must match its size
// and every pixel.
TEST(Bmp, ReadsWhatQtReads)
{
    struct Case
    {
        const char *what;
        Layout layout;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"8-bit run-length",
         {40, 5, 3, 8, 1, {}, grey(16)},
         {5, 3, 0, 0, 0, 3, 1, 2, 9, 0, 2, 4, 0, 0, 5, 15, 0, 1}},
        {"4-bit run-length",
         {40, 5, 2, 4, 2, {}, grey(16)},
         {5, 0x3A, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1}},
        {"24-bit top-down", {40, 3, -2, 24, 0, {}, {}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}},
        {"16-bit 5-6-5 bit fields",
         {40, 3, 2, 16, 3, {0xF800, 0x07E0, 0x001F}, {}},
         rowsOf({0x1F, 0xF8, 0xE0, 0x07, 0x34, 0x12}, 2)},
        {"16-bit plain 5-5-5", {40, 3, 2, 16, 0, {}, {}}, rowsOf({0x1F, 0x7C, 0xE0, 0x03, 0x34, 0x12}, 2)},
        {"OS/2 header, 8-bit", {12, 3, 2, 8, 0, {}, grey(256)}, rowsOf({0, 128, 255}, 2)},
        {"1-bit", {40, 9, 2, 1, 0, {}, {0x102030, 0xF0E0D0}}, rowsOf({0xA5, 0x80}, 2)},
        {"32-bit with an alpha mask",
         {124, 2, 2, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}},
         rowsOf({10, 20, 30, 40, 50, 60, 70, 255}, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = bmp(c.layout, c.pixels);
        QImage qt;
        ASSERT_TRUE(qt.loadFromData(file.data(), int(file.size()), "BMP"));
        const bmp::Bitmap ours = bmp::read({file.data(), file.size()});
        ASSERT_EQ(ours.width, qt.width());
        ASSERT_EQ(ours.height, qt.height());
        // Only an 8-bit source stays as indices and a palette; every other layout comes out as
        // ARGB.
        EXPECT_EQ(ours.paletted8, c.layout.bitCount == 8);
        EXPECT_EQ(ours.hasAlpha, qt.hasAlphaChannel());
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                // Both results index pixels row by row from the top, whatever order the file
                // stored them in.
                const size_t i = size_t(y) * size_t(ours.width) + size_t(x);
                uint32_t pixel = 0;
                if (ours.paletted8) {
                    const auto &entry = ours.palette[ours.indices[i]];
                    pixel = 0xFF000000u | uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2];
                } else {
                    pixel = ours.argb[i];
                }
                // Channels narrower than 8 bits: the same top bits.
                const QRgb theirs = qt.pixel(x, y);
                // For 16-bit sources, 0xF8 keeps each channel's top five bits, which is enough for
                // the 5-bit channels and the top of the 6-bit green.
                const uint32_t mask = c.layout.bitCount == 16 ? 0xFFF8F8F8u : 0xFFFFFFFFu;
                EXPECT_EQ(pixel & mask, theirs & mask) << x << ", " << y;
            }
    }
}

// Compression 4 is BMP's embedded JPEG. The second file lacks its last 3 pixel bytes, and the
// third is too short for any header.
TEST(Bmp, RefusesWhatIsNoPicture)
{
    const std::vector<uint8_t> jpegInside = bmp({40, 2, 2, 24, 4, {}, {}}, rowsOf({1, 2, 3, 4, 5, 6}, 2));
    const std::vector<uint8_t> cut = [] {
        std::vector<uint8_t> f = bmp({40, 2, 2, 24, 0, {}, {}}, rowsOf({1, 2, 3, 4, 5, 6}, 2));
        f.resize(f.size() - 3);
        return f;
    }();
    const std::vector<uint8_t> notBmp{'B', 'M', ' ', 'b', 'u', 't'};
    for (const auto *file : {&jpegInside, &cut, &notBmp})
        EXPECT_THROW(bmp::read({file->data(), file->size()}), BrokenData);
}

} // namespace
