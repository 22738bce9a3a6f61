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

// Copies count pixels from `rowsUp` rows above into the current row.
template<typename Pixel>
void copyFromAbove(std::vector<Pixel> &out, size_t at, int width, int rowsUp, int count)
{
    for (int i = 0; i < count; ++i, ++at)
        out[at] = out[at - size_t(rowsUp) * size_t(width)];
}

void ensureRun(int x, int count, int width)
{
    // Runs never wrap to the next row.
    if (x + count > width)
        broken("run past the end of the row");
}

// The 8-bit scheme, also used by the alpha plane of 16-bit pictures.
std::vector<uint8_t> decode8(ByteView stream, int width, int height)
{
    checkSize(uint64_t(width), uint64_t(height), stream.size, kMaxPixelsPerByte);
    std::vector<uint8_t> out(size_t(width) * size_t(height));
    Reader in(stream);
    size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const uint8_t b = in.next();
            int count = 1;
            if (b < 0xF8) {
                out[at] = b;
            } else if (b <= 0xFB) {
                out[at] = in.next();
            } else if (b == 0xFC) {
                count = 2 * (in.next() + kRuns8.pair);
                ensureRun(x, count, width);
                const uint8_t a = in.next(), c = in.next();
                for (int i = 0; i < count; i += 2) {
                    out[at + size_t(i)] = a;
                    out[at + size_t(i) + 1] = c;
                }
            } else if (b == 0xFD) {
                count = in.next() + kRuns8.fill;
                ensureRun(x, count, width);
                const uint8_t v = in.next();
                std::fill_n(out.begin() + std::ptrdiff_t(at), count, v);
            } else {
                const int rowsUp = b == 0xFF ? 1 : 2;
                if (y < rowsUp)
                    broken("copy from a row above the picture");
                count = in.next() + kRuns8.copy;
                ensureRun(x, count, width);
                copyFromAbove(out, at, width, rowsUp, count);
            }
            x += count;
            at += size_t(count);
        }
    }
    return out;
}

std::vector<uint16_t> decode16(ByteView stream, int width, int height)
{
    checkSize(uint64_t(width), uint64_t(height), stream.size, kMaxPixelsPerByte);
    std::vector<uint16_t> out(size_t(width) * size_t(height));
    Reader in(stream);
    size_t at = 0;
    const size_t w = size_t(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const uint8_t b = in.next();
            int count = 1;
            if (b < 0xF8) {
                out[at] = uint16_t(b | (in.next() << 8));
            } else if (b == 0xF8) {
                out[at] = in.next16();
            } else if (b == 0xF9) {
                count = in.next() + 1;
                ensureRun(x, count, width);
                const uint8_t s = in.next();
                const uint16_t high = uint16_t(((s & 0xE0) << 8) | ((s & 0x18) << 6) | ((s & 0x07) << 2));
                for (int i = 0; i < count; ++i) {
                    const uint8_t t = in.next();
                    out[at + size_t(i)] =
                        uint16_t(high | ((t & 0xC0) << 5) | ((t & 0x3C) << 3) | (t & 0x03));
                }
            } else if (b == 0xFA) {
                if (y == 0 || x + 1 >= width)
                    broken("up-right copy outside the picture");
                out[at] = out[at - w + 1];
            } else if (b == 0xFB) {
                if (y == 0 || x == 0)
                    broken("up-left copy outside the picture");
                out[at] = out[at - w - 1];
            } else if (b == 0xFC) {
                count = 2 * (in.next() + kRuns16.pair);
                ensureRun(x, count, width);
                const uint16_t p0 = in.next16(), p1 = in.next16();
                for (int i = 0; i < count; i += 2) {
                    out[at + size_t(i)] = p0;
                    out[at + size_t(i) + 1] = p1;
                }
            } else if (b == 0xFD) {
                count = in.next() + kRuns16.fill;
                ensureRun(x, count, width);
                const uint16_t p = in.next16();
                std::fill_n(out.begin() + std::ptrdiff_t(at), count, p);
            } else {
                const int rowsUp = b == 0xFF ? 1 : 2;
                if (y < rowsUp)
                    broken("copy from a row above the picture");
                count = in.next() + kRuns16.copy;
                ensureRun(x, count, width);
                copyFromAbove(out, at, width, rowsUp, count);
            }
            x += count;
            at += size_t(count);
        }
    }
    return out;
}

void readPalette(Picture &picture, ByteView file, uint64_t offset)
{
    const ByteView table = file.slice(offset, kPaletteSize);
    for (size_t i = 0; i < 256; ++i)
        picture.palette[i] = {table.data[3 * i], table.data[3 * i + 1], table.data[3 * i + 2]};
}

// Bit replication, so that 31 and 63 become 255.
void expand565(uint16_t p, uint8_t *rgb)
{
    const unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    rgb[0] = uint8_t((r << 3) | (r >> 2));
    rgb[1] = uint8_t((g << 2) | (g >> 4));
    rgb[2] = uint8_t((b << 3) | (b >> 2));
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

Picture decode(ByteView file)
{
    if (!hasPmHeader(file))
        broken("not a PMS picture");
    // The transparent index, the comment offset and the palette mask are
    // carried by the files but change no pixel; what the engine does with
    // them is not settled, so they are left alone here. Versions above 2 are
    // read like 2: the fields the decoder needs sit where they always were.
    Picture picture;
    const uint32_t bpp = field(file, pm::kBitsPerPixel);
    picture.x = int(field(file, pm::kX) & 0x7FFFFFFF);
    picture.y = int(field(file, pm::kY) & 0x7FFFFFFF);
    const uint32_t width = field(file, pm::kWidth), height = field(file, pm::kHeight);
    const uint32_t dataOffset = field(file, pm::kDataOffset), auxOffset = field(file, pm::kAuxOffset);
    const ByteView stream = file.from(dataOffset);
    checkSize(width, height, stream.size, kMaxPixelsPerByte);
    picture.width = int(width);
    picture.height = int(height);
    if (bpp == 8) {
        readPalette(picture, file, auxOffset);
        picture.pixels = decode8(stream, picture.width, picture.height);
        return picture;
    }
    const std::vector<uint16_t> colours = decode16(stream, picture.width, picture.height);
    // Whether there is alpha follows from the offset alone; the depth byte
    // beside it is 0 in some files that do carry a plane.
    std::vector<uint8_t> alpha;
    if (auxOffset != 0)
        alpha = decode8(file.from(auxOffset), picture.width, picture.height);
    picture.kind = alpha.empty() ? Picture::Kind::Rgb : Picture::Kind::Rgba;
    const int channels = picture.channels();
    picture.pixels.resize(colours.size() * size_t(channels));
    for (size_t i = 0; i < colours.size(); ++i) {
        uint8_t *p = &picture.pixels[i * size_t(channels)];
        expand565(colours[i], p);
        if (!alpha.empty())
            p[3] = alpha[i];
    }
    return picture;
}

Picture decodeLegacy(ByteView file)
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
    picture.pixels = decode8(file.from(kLegacyHeaderSize + kPaletteSize), picture.width, picture.height);
    return picture;
}

} // namespace engine::pms
