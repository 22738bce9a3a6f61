#include "Pms.h"

#include <algorithm>

namespace engine::pms {

namespace {

constexpr size_t kLegacyHeaderSize = 0x20;
// The densest command of either stream scheme copies 258 pixels for 2 bytes.
constexpr uint64_t kMaxPixelsPerByte = 129;

uint32_t field(ByteView file, Field f)
{
    return uint32_t(file.le(f.at, f.bytes));
}

void ensureRun(int x, int count, int width)
{
    // Runs never wrap to the next row.
    if (x + count > width)
        broken("run past the end of the row");
}

// The rows of one plane as the run commands build them: the row being
// decoded and the two above it, which the copy commands read. Each finished
// row goes to emit(y, row) and is not kept beyond the next two.
template<typename Pixel>
class Rows
{
public:
    explicit Rows(int width) : m_width(size_t(width)), m_rows(3 * m_width) {}
    Pixel *row(int y) { return &m_rows[size_t(y % 3) * m_width]; }
    // The row rowsUp above y, which must be inside the picture.
    const Pixel *above(int y, int rowsUp)
    {
        if (y < rowsUp)
            broken("copy from a row above the picture");
        return row(y - rowsUp);
    }

private:
    size_t m_width;
    std::vector<Pixel> m_rows;
};

// The 8-bit scheme, also used by the alpha plane of 16-bit pictures.
template<typename Emit>
void decode8(ByteView stream, int width, int height, Emit emit)
{
    checkSize(uint64_t(width), uint64_t(height), stream.size, kMaxPixelsPerByte);
    Rows<uint8_t> rows(width);
    Reader in(stream);
    for (int y = 0; y < height; ++y) {
        uint8_t *out = rows.row(y);
        for (int x = 0; x < width;) {
            const uint8_t b = in.next();
            int count = 1;
            if (b < 0xF8) {
                out[x] = b;
            } else if (b <= 0xFB) {
                out[x] = in.next();
            } else if (b == 0xFC) {
                count = 2 * (in.next() + kRuns8.pair);
                ensureRun(x, count, width);
                const uint8_t a = in.next(), c = in.next();
                for (int i = 0; i < count; i += 2) {
                    out[x + i] = a;
                    out[x + i + 1] = c;
                }
            } else if (b == 0xFD) {
                count = in.next() + kRuns8.fill;
                ensureRun(x, count, width);
                std::fill_n(out + x, count, in.next());
            } else {
                const uint8_t *above = rows.above(y, b == 0xFF ? 1 : 2);
                count = in.next() + kRuns8.copy;
                ensureRun(x, count, width);
                std::copy_n(above + x, count, out + x);
            }
            x += count;
        }
        emit(y, static_cast<const uint8_t *>(out));
    }
}

template<typename Emit>
void decode16(ByteView stream, int width, int height, Emit emit)
{
    checkSize(uint64_t(width), uint64_t(height), stream.size, kMaxPixelsPerByte);
    Rows<uint16_t> rows(width);
    Reader in(stream);
    for (int y = 0; y < height; ++y) {
        uint16_t *out = rows.row(y);
        for (int x = 0; x < width;) {
            const uint8_t b = in.next();
            int count = 1;
            if (b < 0xF8) {
                out[x] = uint16_t(b | (in.next() << 8));
            } else if (b == 0xF8) {
                out[x] = in.next16();
            } else if (b == 0xF9) {
                count = in.next() + 1;
                ensureRun(x, count, width);
                const uint8_t s = in.next();
                const uint16_t high = uint16_t(((s & 0xE0) << 8) | ((s & 0x18) << 6) | ((s & 0x07) << 2));
                for (int i = 0; i < count; ++i) {
                    const uint8_t t = in.next();
                    out[x + i] = uint16_t(high | ((t & 0xC0) << 5) | ((t & 0x3C) << 3) | (t & 0x03));
                }
            } else if (b == 0xFA) {
                if (y == 0 || x + 1 >= width)
                    broken("up-right copy outside the picture");
                out[x] = rows.above(y, 1)[x + 1];
            } else if (b == 0xFB) {
                if (y == 0 || x == 0)
                    broken("up-left copy outside the picture");
                out[x] = rows.above(y, 1)[x - 1];
            } else if (b == 0xFC) {
                count = 2 * (in.next() + kRuns16.pair);
                ensureRun(x, count, width);
                const uint16_t p0 = in.next16(), p1 = in.next16();
                for (int i = 0; i < count; i += 2) {
                    out[x + i] = p0;
                    out[x + i + 1] = p1;
                }
            } else if (b == 0xFD) {
                count = in.next() + kRuns16.fill;
                ensureRun(x, count, width);
                std::fill_n(out + x, count, in.next16());
            } else {
                const uint16_t *above = rows.above(y, b == 0xFF ? 1 : 2);
                count = in.next() + kRuns16.copy;
                ensureRun(x, count, width);
                std::copy_n(above + x, count, out + x);
            }
            x += count;
        }
        emit(y, static_cast<const uint16_t *>(out));
    }
}

void readPalette(Picture &picture, ByteView file, uint64_t offset)
{
    const ByteView table = file.slice(offset, kPaletteSize);
    for (size_t i = 0; i < 256; ++i)
        picture.palette[i] = {table.data[3 * i], table.data[3 * i + 1], table.data[3 * i + 2]};
}

// Bit replication, so that 31 and 63 become 255.
constexpr uint8_t widen5(unsigned v)
{
    return uint8_t((v << 3) | (v >> 2));
}

constexpr uint8_t widen6(unsigned v)
{
    return uint8_t((v << 2) | (v >> 4));
}

// RGB565 pixels of a row as channels bytes each, alpha left alone.
void expandRow(const uint16_t *colours, int width, uint8_t *to, int channels, bool bgr)
{
    const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
    for (int x = 0; x < width; ++x, to += channels) {
        const unsigned p = colours[x];
        to[r] = widen5(p >> 11);
        to[1] = widen6((p >> 5) & 0x3F);
        to[b] = widen5(p & 0x1F);
    }
}

// The 8-bit rows of a picture onto a canvas of one channel.
auto ontoIndices(const Canvas &canvas, int width)
{
    return [&canvas, width](int y, const uint8_t *row) { std::copy_n(row, width, canvas.row(y)); };
}

} // namespace

bool hasPmHeader(ByteView head)
{
    if (!head.has(0, pm::kHeaderBytes) || head.data[0] != 'P' || head.data[1] != 'M')
        return false;
    const uint32_t bitsPerPixel = field(head, pm::kBitsPerPixel);
    return bitsPerPixel == 8 || bitsPerPixel == 16;
}

bool hasLegacyHeader(ByteView head)
{
    if (!head.has(0, kLegacyHeaderSize))
        return false;
    const unsigned left = head.u16(0), top = head.u16(2), right = head.u16(4), bottom = head.u16(6);
    if (left >= 640 || right >= 640 || top >= 480 || bottom >= 480 || left > right || top > bottom)
        return false;
    if (head.u16(8) > 1)
        return false;
    for (size_t i = 0x0C; i < kLegacyHeaderSize; ++i)
        if (head.data[i] != 0)
            return false;
    return true;
}

Picture shape(ByteView file)
{
    if (!hasPmHeader(file))
        broken("not a PMS picture");
    // The transparent index, the comment offset and the palette mask are
    // carried by the files but change no pixel; what the engine does with
    // them is not settled, so they are left alone here. Versions above 2 are
    // read like 2: the fields the decoder needs sit where they always were.
    Picture picture;
    picture.x = int(field(file, pm::kX) & 0x7FFFFFFF);
    picture.y = int(field(file, pm::kY) & 0x7FFFFFFF);
    const uint32_t width = field(file, pm::kWidth), height = field(file, pm::kHeight);
    checkSize(width, height, file.from(field(file, pm::kDataOffset)).size, kMaxPixelsPerByte);
    picture.width = int(width);
    picture.height = int(height);
    const uint32_t auxOffset = field(file, pm::kAuxOffset);
    if (field(file, pm::kBitsPerPixel) == 8) {
        readPalette(picture, file, auxOffset);
        return picture;
    }
    // Whether there is alpha follows from the offset alone; the depth byte
    // beside it is 0 in some files that do carry a plane.
    picture.kind = auxOffset != 0 ? Picture::Kind::Rgba : Picture::Kind::Rgb;
    return picture;
}

void decodeOnto(ByteView file, const Canvas &canvas)
{
    const Picture p = shape(file);
    const ByteView stream = file.from(field(file, pm::kDataOffset));
    if (p.kind == Picture::Kind::Indexed) {
        decode8(stream, p.width, p.height, ontoIndices(canvas, p.width));
        return;
    }
    const int channels = p.channels();
    decode16(stream, p.width, p.height, [&](int y, const uint16_t *row) {
        expandRow(row, p.width, canvas.row(y), channels, canvas.bgr);
    });
    if (p.kind == Picture::Kind::Rgba)
        decode8(file.from(field(file, pm::kAuxOffset)), p.width, p.height, [&](int y, const uint8_t *row) {
            uint8_t *to = canvas.row(y) + 3;
            for (int x = 0; x < p.width; ++x, to += 4)
                *to = row[x];
        });
}

Picture decode(ByteView file)
{
    return decodeWhole(file, shape, decodeOnto);
}

Picture shapeLegacy(ByteView file)
{
    if (!hasLegacyHeader(file))
        broken("not an older PMS picture");
    // The "256-colour" word is 1 in most files and 0 in some; both decode the
    // same way, as nothing is known that either would change.
    Picture picture;
    picture.x = file.u16(0);
    picture.y = file.u16(2);
    picture.width = file.u16(4) - picture.x + 1;
    picture.height = file.u16(6) - picture.y + 1;
    readPalette(picture, file, kLegacyHeaderSize);
    return picture;
}

void decodeLegacyOnto(ByteView file, const Canvas &canvas)
{
    const Picture p = shapeLegacy(file);
    decode8(file.from(kLegacyHeaderSize + kPaletteSize), p.width, p.height, ontoIndices(canvas, p.width));
}

Picture decodeLegacy(ByteView file)
{
    return decodeWhole(file, shapeLegacy, decodeLegacyOnto);
}

} // namespace engine::pms
