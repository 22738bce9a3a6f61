/*
 * Reads Windows bitmaps into a Bitmap. read checks the header with readHeader and the file's
 * length with cutShort, then rejects any depth and compression pair it does not handle. Indexed
 * pixels come from plainIndices or runLengthIndices and are either kept with colourTable (8 bits)
 * or expanded to ARGB. Deeper pixels go through colourPixels, which uses Channel to scale each
 * mask to 8 bits, and plainAlpha may then take 32-bit alpha from the fourth bytes. fileRow
 * converts between bottom-up and top-down row order throughout.
 */
#include "Bmp.h"

#include <algorithm>

namespace engine::bmp {

namespace {

constexpr uint64_t kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12; // the old OS/2 header, 16-bit sides
enum Compression : uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

} // namespace

bool cutShort(ByteView file)
{
    if (!file.has(0, kFileHeader + 4) || file.data[0] != 'B' || file.data[1] != 'M')
        return false;
    const uint64_t offset = file.u32(10);
    const uint32_t infoSize = file.u32(14);
    // A declared header size below the core size is still checked for 12 bytes. A pixel offset or
    // a header past the end counts as cut short.
    if (offset > file.size || !file.has(kFileHeader, infoSize < kCoreHeader ? kCoreHeader : infoSize))
        return true;
    const bool core = infoSize == kCoreHeader;
    // Header sizes of 13 to 39 bytes are no known header, so readHeader refuses them.
    if (!core && infoSize < 40)
        return false;
    const int64_t width = core ? file.u16(18) : int32_t(file.u32(18));
    const int64_t height = core ? file.u16(20) : int32_t(file.u32(22));
    const uint64_t bitCount = file.u16(core ? 24 : 28);
    const uint32_t compression = core ? uint32_t(Rgb) : file.u32(30);
    if (width <= 0 || height == 0)
        return false;
    const uint64_t rows = uint64_t(height < 0 ? -height : height);
    // Rows pad to 4 bytes. For example, 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32 * 4
    // gives 12 bytes.
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    switch (compression) {
    case Rgb:
    case BitFields:
    case AlphaBitFields:
        // rows × stride may not fit 64 bits; the quotient always does.
        return stride != 0 && rows > (file.size - offset) / stride;
    case Rle8:
    case Rle4:
        // Run-length data is judged only by the image size stated at offset 34, since its rows
        // have no fixed length.
        return !file.has(offset, file.u32(34));
    default:
        return false;
    }
}

namespace {

constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

struct Header
{
    int64_t width = 0, height = 0; // height negative: rows top-down
    uint32_t bitCount = 0, compression = 0, colours = 0, paletteEntryBytes = 4;
    uint64_t paletteAt = 0;
    std::array<uint32_t, 4> masks{}; // R, G, B, A
};

// The channel a mask selects, widened or narrowed to 8 bits by its top bits.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0, bits = 0;

    // shift counts the mask's trailing zero bits and bits counts the run of ones above them. For
    // 0x7C00 that gives shift 10 and bits 5.
    explicit Channel(uint32_t m) : mask(m)
    {
        if (!m)
            return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
    }
    uint32_t of(uint32_t pixel) const
    {
        if (!mask)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        // Values are scaled to 8 bits by dropping low bits or shifting left. A 5-bit 31 becomes 31
        // << 3 = 248.
        return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
    }
};

Header readHeader(ByteView file)
{
    if (!file.has(0, kFileHeader + 4) || file.data[0] != 'B' || file.data[1] != 'M')
        broken("not a BMP file");
    Header h;
    const uint32_t infoSize = file.u32(14);
    if (infoSize == kCoreHeader) {
        h.width = file.u16(18);
        h.height = file.u16(20);
        h.bitCount = file.u16(24);
        // Core palettes have 3-byte entries. Later headers keep 4-byte entries, as set by the
        // default.
        h.paletteEntryBytes = 3;
    } else if (infoSize >= 40) {
        h.width = int32_t(file.u32(18));
        h.height = int32_t(file.u32(22));
        h.bitCount = file.u16(28);
        h.compression = file.u32(30);
        h.colours = file.u32(46);
    } else {
        broken("unknown BMP header");
    }
    h.paletteAt = kFileHeader + infoSize;
    if (h.compression == BitFields || h.compression == AlphaBitFields) {
        // In a header of 40 bytes the masks follow it; longer ones hold them
        // at the same place.
        const uint64_t at = kFileHeader + 40;
        // BitFields in a header shorter than 56 bytes has no alpha mask. Its fourth slot stays 0
        // and colourPixels then treats the picture as having no alpha.
        const int count = h.compression == AlphaBitFields || infoSize >= 56 ? 4 : 3;
        for (int i = 0; i < count; ++i)
            h.masks[size_t(i)] = file.u32(at + 4 * uint64_t(i));
        if (infoSize == 40)
            h.paletteAt += 4 * uint64_t(count);
    } else if (infoSize >= 56 && h.bitCount == 32) {
        // A 32-bit plain picture with a long header may still name an alpha mask, and colourPixels
        // uses it.
        h.masks[3] = file.u32(kFileHeader + 52);
    }
    // As large as PIXA's plug-in host takes (16384 x 16384, 1 GiB of
    // colours); the sides are the writer's to judge.
    const uint64_t rows = uint64_t(h.height < 0 ? -h.height : h.height);
    if (h.width <= 0 || rows == 0 || uint64_t(h.width) * rows > kMaxPixels)
        broken("BMP size out of range");
    return h;
}

Bitmap sized(const Header &h)
{
    Bitmap b;
    b.width = int(h.width);
    b.height = int(h.height < 0 ? -h.height : h.height);
    return b;
}

// The file's row of picture row y.
int fileRow(const Header &h, int y, int rows)
{
    // A positive height means the file stores its rows bottom-up, so picture row 0 is the file's
    // last row.
    return h.height < 0 ? y : rows - 1 - y;
}

std::vector<std::array<uint8_t, 3>> colourTable(ByteView file, const Header &h)
{
    // At most 2^bitCount entries, and never more than 256. A stated count of 0, or one too large,
    // means that maximum.
    const uint32_t most = 1u << std::min<uint32_t>(h.bitCount, 8);
    const uint32_t count = h.colours == 0 || h.colours > most ? most : h.colours;
    // There are always 256 entries, so any index a run or an 8-bit pixel holds has an entry.
    // Entries the file leaves out stay black.
    std::vector<std::array<uint8_t, 3>> table(256);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = h.paletteAt + uint64_t(i) * h.paletteEntryBytes;
        if (!file.has(at, 3))
            broken("BMP colour table past the end");
        // The file keeps blue, green, red; the table holds red, green, blue.
        table[i] = {file.data[at + 2], file.data[at + 1], file.data[at]};
    }
    return table;
}

// Run-length pixels: pairs of a count and an index (two for 4 bits), or an
// escape: end of line, end of picture, a move, or indices as they are.
std::vector<uint8_t> runLengthIndices(ByteView file, const Header &h, uint64_t offset, int width, int rows)
{
    // The buffer is zero-filled, so pixels that a move or an early end skips stay at index 0.
    std::vector<uint8_t> out(size_t(width) * size_t(rows), 0);
    const bool four = h.compression == Rle4;
    Reader in(file.from(offset));
    int x = 0, row = 0; // row counted in the file's order
    const auto put = [&](uint8_t index) {
        // Pixels beyond the row or below the last row are dropped but still move x. This keeps the
        // stream in step, and nothing is written out of bounds.
        if (x < width && row < rows)
            out[size_t(fileRow(h, row, rows)) * size_t(width) + size_t(x)] = index;
        ++x;
    };
    while (row < rows) {
        // Reader throws BrokenData once the stream runs out before the picture is finished.
        const uint8_t count = in.next(), value = in.next();
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? uint8_t(i % 2 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += in.next();
            // A move of dy rows may carry row past rows, which ends the loop.
            row += in.next();
        } else {
            uint8_t pair = 0;
            for (int i = 0; i < value; ++i) {
                if (!four)
                    put(in.next());
                else {
                    if (i % 2 == 0)
                        pair = in.next();
                    put(uint8_t(i % 2 ? pair & 0x0F : pair >> 4));
                }
            }
            // Each literal run fills whole words.
            const int bytes = four ? (value + 1) / 2 : value;
            // For example, 5 four-bit literals take 3 bytes, so one pad byte follows.
            if (bytes % 2)
                in.next();
        }
    }
    return out;
}

// Plain pixels of 1, 4 and 8 bits: the indices.
std::vector<uint8_t> plainIndices(ByteView file, const Header &h, uint64_t offset, int width, int rows)
{
    const uint64_t stride = (uint64_t(width) * h.bitCount + 31) / 32 * 4;
    std::vector<uint8_t> out(size_t(width) * size_t(rows));
    // Pixels pack from the most significant bits. At 4 bits, x = 0 takes shift 4 and x = 1 takes
    // shift 0. At 1 bit, x = 0 takes shift 7.
    const unsigned perByte = 8 / h.bitCount, mask = (1u << h.bitCount) - 1;
    for (int y = 0; y < rows; ++y) {
        const ByteView line = file.slice(offset + uint64_t(fileRow(h, y, rows)) * stride, stride);
        uint8_t *to = &out[size_t(y) * size_t(width)];
        if (h.bitCount == 8) {
            std::copy_n(line.data, width, to);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const unsigned shift = h.bitCount * (perByte - 1 - unsigned(x) % perByte);
            to[x] = uint8_t((line.data[size_t(x) / perByte] >> shift) & mask);
        }
    }
    return out;
}

// Pixels of 16, 24 and 32 bits as 0xAARRGGBB; alpha stays 0 where no mask
// selects it.
void colourPixels(ByteView file, const Header &h, uint64_t offset, Bitmap &b)
{
    const uint64_t stride = (uint64_t(b.width) * h.bitCount + 31) / 32 * 4;
    const size_t w = size_t(b.width);
    b.argb.resize(w * size_t(b.height));
    std::array<uint32_t, 4> masks = h.masks;
    // Without bit fields, 16-bit pixels use 5-5-5 masks. 32-bit pixels use 8-8-8 masks, with alpha
    // only where a long header named a mask.
    if (h.compression != BitFields && h.compression != AlphaBitFields)
        masks = h.bitCount == 16 ? std::array<uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                 : std::array<uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, h.masks[3]};
    const Channel r(masks[0]), g(masks[1]), bl(masks[2]), a(masks[3]);
    for (int y = 0; y < b.height; ++y) {
        const uint8_t *p = file.slice(offset + uint64_t(fileRow(h, y, b.height)) * stride, stride).data;
        uint32_t *to = &b.argb[size_t(y) * w];
        if (h.bitCount == 24) {
            for (size_t x = 0; x < w; ++x, p += 3)
                to[x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            continue;
        }
        for (size_t x = 0; x < w; ++x) {
            const uint32_t v = h.bitCount == 16 ? uint32_t(p[2 * x] | p[2 * x + 1] << 8)
                                                : uint32_t(p[4 * x] | p[4 * x + 1] << 8 | p[4 * x + 2] << 16 | uint32_t(p[4 * x + 3]) << 24);
            to[x] = a.of(v) << 24 | r.of(v) << 16 | g.of(v) << 8 | bl.of(v);
        }
    }
    b.hasAlpha = masks[3] != 0;
}

// 32-bit plain pixels keep alpha in their fourth byte by custom, all zeros
// there meaning the byte is unused.
void plainAlpha(ByteView file, const Header &h, uint64_t offset, Bitmap &b)
{
    bool any = false;
    // Only 32-bit plain pixels come here, and their rows need no padding.
    const uint64_t stride = 4 * uint64_t(b.width);
    for (int y = 0; y < b.height; ++y) {
        const uint8_t *p = file.slice(offset + uint64_t(fileRow(h, y, b.height)) * stride, stride).data;
        uint32_t *to = &b.argb[size_t(y) * size_t(b.width)];
        for (int x = 0; x < b.width; ++x) {
            // The fourth bytes replace the alpha. If every one is zero, hasAlpha stays false and
            // read then makes all pixels opaque.
            to[x] = (to[x] & 0xFFFFFF) | uint32_t(p[4 * x + 3]) << 24;
            any = any || p[4 * x + 3] != 0;
        }
    }
    b.hasAlpha = any;
}

} // namespace

Bitmap read(ByteView file)
{
    const Header h = readHeader(file);
    // readHeader runs first because cutShort answers false for bytes that are not a BMP. Those
    // bytes must be refused rather than read.
    if (cutShort(file))
        broken("BMP short of its pixels");
    Bitmap b = sized(h);
    const uint64_t offset = file.u32(10);
    const bool runLength = h.compression == Rle8 || h.compression == Rle4;
    const bool bitFields = h.compression == BitFields || h.compression == AlphaBitFields;
    const bool indexed = h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8;
    // Run-length compression is accepted only at its own depth, and bit fields only at 16 or 32
    // bits. Other depths, such as 2 bits, are refused whatever the compression.
    if (!(h.compression == Rgb || (h.compression == Rle8 && h.bitCount == 8) || (h.compression == Rle4 && h.bitCount == 4)
          || (bitFields && (h.bitCount == 16 || h.bitCount == 32)))
        || !(indexed || h.bitCount == 16 || h.bitCount == 24 || h.bitCount == 32))
        broken("BMP pixels of a kind not read");
    if (indexed) {
        const std::vector<std::array<uint8_t, 3>> table = colourTable(file, h);
        std::vector<uint8_t> indices = runLength ? runLengthIndices(file, h, offset, b.width, b.height)
                                                 : plainIndices(file, h, offset, b.width, b.height);
        if (h.bitCount == 8) {
            b.paletted8 = true;
            std::copy(table.begin(), table.end(), b.palette.begin());
            b.indices = std::move(indices);
            return b;
        }
        b.argb.resize(indices.size());
        for (size_t i = 0; i < indices.size(); ++i) {
            const auto &c = table[indices[i]];
            // 1-bit and 4-bit pictures are expanded to opaque colours through the table.
            b.argb[i] = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        }
        return b;
    }
    colourPixels(file, h, offset, b);
    // Custom alpha in the fourth byte is tried only when no mask gave alpha.
    if (h.bitCount == 32 && h.compression == Rgb && !b.hasAlpha)
        plainAlpha(file, h, offset, b);
    if (!b.hasAlpha)
        for (uint32_t &p : b.argb)
            p |= 0xFF000000u;
    return b;
}

} // namespace engine::bmp
