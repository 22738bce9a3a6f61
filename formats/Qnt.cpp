#include "Qnt.h"

#include <algorithm>
#include <array>
#include <memory>
#include <zlib.h>

namespace engine::qnt {

namespace {

struct Header
{
    uint32_t size, x, y, width, height, pixelSize, alphaSize;
};

Header readHeader(ByteView file)
{
    if (!hasHeader(file))
        broken("not a QNT picture");
    // Version 0 has no header-size field and its fields sit four bytes
    // earlier. Every other version is read with the size the file states,
    // so that versions other than 1 with longer headers still decode.
    const uint32_t version = file.u32(4);
    const uint64_t fields = version == 0 ? 0x08 : 0x0C;
    Header h{};
    h.size = version == 0 ? 48 : file.u32(8);
    if (h.size < fields + 32)
        broken("QNT header too short");
    h.x = file.u32(fields);
    h.y = file.u32(fields + 4);
    h.width = file.u32(fields + 8);
    h.height = file.u32(fields + 12);
    // fields + 16: bits per pixel, + 20: a word written as 1; neither is
    // known to change the decoding, so neither is checked.
    h.pixelSize = file.u32(fields + 24);
    h.alphaSize = file.u32(fields + 28);
    return h;
}

// Inflates one zlib stream into at least minSize and at most maxSize bytes.
std::unique_ptr<uint8_t[]> inflateStream(ByteView stream, uint64_t minSize, uint64_t maxSize)
{
    // zlib expands at most about 1032 to 1: a forged size beyond that can
    // never be filled and is refused before allocating.
    if (maxSize > uint64_t(stream.size) * 1040 + 64 || maxSize >= UINT32_MAX)
        broken("QNT stream too small for the picture");
    // Every byte is written by zlib before it is read.
    auto out = std::make_unique_for_overwrite<uint8_t[]>(size_t(maxSize) + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        broken("zlib could not start");
    z.next_in = const_cast<Bytef *>(stream.data);
    z.avail_in = uInt(stream.size);
    z.next_out = out.get();
    z.avail_out = uInt(maxSize + 1);
    const int result = inflate(&z, Z_FINISH);
    const uint64_t produced = z.total_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || produced < minSize || produced > maxSize)
        broken("QNT stream broken or of the wrong length");
    return out;
}

// Undoes the prediction of N channels onto the canvas, side by side: each
// sample is its pixel's prediction (the first as it is; along the top row
// the left neighbour, down the first column the upper one, elsewhere their
// mean) less the pixel. samplesOf(y, k) gives row y's samples of channel k,
// `step` bytes apart; channel k is byte at[k] of pixels `channels` bytes wide.
template<size_t N, typename Samples>
void rebuildOnto(Samples samplesOf, size_t step, int width, int height, const Canvas &canvas,
                 const std::array<int, N> &at, int channels)
{
    const size_t w = size_t(width), c = size_t(channels);
    for (int y = 0; y < height; ++y) {
        std::array<const uint8_t *, N> s;
        for (size_t k = 0; k < N; ++k)
            s[k] = samplesOf(y, k);
        uint8_t *out = canvas.row(y);
        const uint8_t *up = y > 0 ? canvas.row(y - 1) : nullptr;
        if (!up) {
            for (size_t k = 0; k < N; ++k)
                out[at[k]] = s[k][0];
            for (size_t x = 1; x < w; ++x)
                for (size_t k = 0; k < N; ++k)
                    out[x * c + size_t(at[k])] = uint8_t(out[(x - 1) * c + size_t(at[k])] - s[k][x * step]);
            continue;
        }
        for (size_t k = 0; k < N; ++k)
            out[at[k]] = uint8_t(up[at[k]] - s[k][0]);
        for (size_t x = 1; x < w; ++x)
            for (size_t k = 0; k < N; ++k) {
                const size_t i = x * c + size_t(at[k]);
                out[i] = uint8_t((up[i] + out[i - c]) / 2 - s[k][x * step]);
            }
    }
}

} // namespace

bool hasHeader(ByteView head)
{
    return head.has(0, 8) && head.data[0] == 'Q' && head.data[1] == 'N' && head.data[2] == 'T'
           && head.data[3] == 0;
}

Picture shape(ByteView file)
{
    const Header h = readHeader(file);
    if (h.pixelSize == 0 && h.alphaSize == 0)
        broken("QNT picture without data");
    checkSize(h.width, h.height, 1, 65535ull * 65535ull);
    Picture picture;
    picture.x = int(h.x & 0x7FFFFFFF);
    picture.y = int(h.y & 0x7FFFFFFF);
    picture.width = int(h.width);
    picture.height = int(h.height);
    if (h.pixelSize == 0) {
        picture.kind = Picture::Kind::Indexed;
        for (int i = 0; i < 256; ++i)
            picture.palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    } else {
        picture.kind = h.alphaSize != 0 ? Picture::Kind::Rgba : Picture::Kind::Rgb;
    }
    return picture;
}

void decodeOnto(ByteView file, const Canvas &canvas)
{
    const Picture p = shape(file);
    const Header h = readHeader(file);
    const uint64_t w2 = (uint64_t(h.width) + 1) & ~uint64_t(1);
    const uint64_t h2 = (uint64_t(h.height) + 1) & ~uint64_t(1);
    const int channels = p.channels();
    if (h.pixelSize != 0) {
        const auto planes = inflateStream(file.slice(h.size, h.pixelSize), 3 * w2 * h2, 3 * w2 * h2);
        // Stored blue, green, red, each in 2 × 2 blocks: the samples of row y
        // are every other byte from the start of its block row.
        const uint8_t *first = planes.get();
        const size_t planeSize = size_t(w2 * h2);
        const auto samplesOf = [&](int y, size_t k) {
            return first + k * planeSize + size_t(y / 2) * 2 * w2 + size_t(y % 2);
        };
        const std::array<int, 3> at = canvas.bgr ? std::array<int, 3>{0, 1, 2} : std::array<int, 3>{2, 1, 0};
        rebuildOnto<3>(samplesOf, 2, p.width, p.height, canvas, at, channels);
    }
    if (h.alphaSize != 0) {
        // Some writers leave out the padding row; the plane is then one row short.
        const auto plane = inflateStream(file.slice(uint64_t(h.size) + h.pixelSize, h.alphaSize),
                                         w2 * h.height, w2 * h2);
        rebuildOnto<1>([&](int y, size_t) { return plane.get() + size_t(y) * w2; }, 1, p.width, p.height, canvas,
                       {channels - 1}, channels);
    }
}

Picture decode(ByteView file)
{
    return decodeWhole(file, shape, decodeOnto);
}

} // namespace engine::qnt
