#include "Vsp.h"

#include <algorithm>

namespace engine::vsp {

namespace {
constexpr size_t kHeaderSize = 0x3A;
constexpr int kPlanes = 4;

struct Geometry
{
    unsigned x0, y0, columns, height;
};

Geometry geometry(ByteView head)
{
    const unsigned x0 = head.u16(0), y0 = head.u16(2);
    // Unsigned 16-bit differences: a right edge left of the left edge wraps
    // around and fails the range check.
    const unsigned columns = uint16_t(head.u16(4) - x0), height = uint16_t(head.u16(6) - y0);
    return {x0, y0, columns, height};
}
} // namespace

bool hasHeader(ByteView head)
{
    if (!head.has(0, kHeaderSize))
        return false;
    const Geometry g = geometry(head);
    // 401 lines: one known picture is a line taller than the screen. The
    // reserved byte at 8 should be 0, but files are not known to keep to
    // that, so it is not looked at.
    return g.x0 <= 80 && g.y0 <= 400 && g.columns <= 80 && g.height <= 401 && head.u8(9) <= 15
           && g.columns > 0 && g.height > 0;
}

Picture decode(ByteView file)
{
    if (!hasHeader(file))
        broken("not a VSP picture");
    const Geometry g = geometry(file);
    Picture picture;
    picture.x = int(8 * g.x0);
    picture.y = int(g.y0);
    picture.width = int(8 * g.columns);
    picture.height = int(g.height);
    // Entries above 15 cannot come from a writer; they are clamped rather
    // than left to overflow. Stored blue, red, green.
    for (size_t i = 0; i < 16; ++i) {
        const auto expand = [&](size_t at) { return uint8_t(std::min<unsigned>(file.u8(at), 15) * 17); };
        const size_t entry = 0x0A + 3 * i;
        picture.palette[i] = {expand(entry + 1), expand(entry + 2), expand(entry)};
    }

    const size_t h = g.height;
    picture.pixels.assign(size_t(picture.width) * h, 0);
    // The previous column starts as zeros and the current column's planes
    // are zeroed before each column: a copy from before the first column or
    // from a plane not yet decoded gives zeros, where the engine would read
    // whatever its memory held.
    std::vector<uint8_t> previous(kPlanes * h, 0), current(kPlanes * h, 0);
    uint8_t mask = 0;
    Reader in(file.from(kHeaderSize));
    for (unsigned column = 0; column < g.columns; ++column) {
        std::fill(current.begin(), current.end(), 0);
        for (int plane = 0; plane < kPlanes; ++plane) {
            uint8_t *out = &current[size_t(plane) * h];
            const uint8_t *before = &previous[size_t(plane) * h];
            for (size_t y = 0; y < h;) {
                const uint8_t b = in.next();
                size_t count = 1;
                const auto run = [&](size_t n) {
                    if (y + n > h)
                        broken("run past the end of the plane");
                    count = n;
                };
                switch (b) {
                case 0x00:
                    run(in.next() + 1u);
                    std::copy_n(before + y, count, out + y);
                    break;
                case 0x01: {
                    run(in.next() + 1u);
                    std::fill_n(out + y, count, in.next());
                    break;
                }
                case 0x02: {
                    run(2 * (in.next() + 1u));
                    const uint8_t a = in.next(), c = in.next();
                    for (size_t i = 0; i < count; i += 2) {
                        out[y + i] = a;
                        out[y + i + 1] = c;
                    }
                    break;
                }
                case 0x03:
                case 0x04:
                case 0x05: {
                    run(in.next() + 1u);
                    const uint8_t *source = &current[size_t(b - 0x03) * h];
                    for (size_t i = 0; i < count; ++i)
                        out[y + i] = source[y + i] ^ mask;
                    mask = 0;
                    break;
                }
                case 0x06:
                    mask = 0xFF;
                    count = 0;
                    break;
                case 0x07:
                    out[y] = in.next();
                    break;
                default:
                    out[y] = b;
                }
                y += count;
            }
        }
        for (size_t y = 0; y < h; ++y) {
            uint8_t *row = &picture.pixels[y * size_t(picture.width) + 8 * size_t(column)];
            for (int i = 0; i < 8; ++i) {
                uint8_t index = 0;
                for (int p = 0; p < kPlanes; ++p)
                    index |= uint8_t(((current[size_t(p) * h + y] >> (7 - i)) & 1) << p);
                row[i] = index;
            }
        }
        std::swap(previous, current);
    }
    return picture;
}

} // namespace engine::vsp
