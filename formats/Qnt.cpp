#include "Qnt.h"

#include <algorithm>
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
std::vector<uint8_t> inflateStream(ByteView stream, uint64_t minSize, uint64_t maxSize)
{
    // zlib expands at most about 1032 to 1: a forged size beyond that can
    // never be filled and is refused before allocating.
    if (maxSize > uint64_t(stream.size) * 1040 + 64 || maxSize >= UINT32_MAX)
        broken("QNT stream too small for the picture");
    std::vector<uint8_t> out(size_t(maxSize) + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        broken("zlib could not start");
    z.next_in = const_cast<Bytef *>(stream.data);
    z.avail_in = uInt(stream.size);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    const uint64_t produced = z.total_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || produced < minSize || produced > maxSize)
        broken("QNT stream broken or of the wrong length");
    out.resize(size_t(produced));
    return out;
}

// Undoes the prediction in place on a width × height grid of one channel.
void rebuild(std::vector<uint8_t> &grid, int width, int height)
{
    const size_t w = size_t(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t &p = grid[size_t(y) * w + size_t(x)];
            unsigned prediction = 0;
            if (y == 0 && x == 0)
                continue; // the first sample is stored as it is
            if (y == 0)
                prediction = grid[size_t(x) - 1];
            else if (x == 0)
                prediction = grid[size_t(y - 1) * w];
            else
                prediction = (grid[size_t(y - 1) * w + size_t(x)] + grid[size_t(y) * w + size_t(x) - 1]) / 2;
            p = uint8_t(prediction - p);
        }
    }
}

} // namespace

bool hasHeader(ByteView head)
{
    return head.has(0, 8) && head.data[0] == 'Q' && head.data[1] == 'N' && head.data[2] == 'T'
           && head.data[3] == 0;
}

Picture decode(ByteView file)
{
    const Header h = readHeader(file);
    if (h.pixelSize == 0 && h.alphaSize == 0)
        broken("QNT picture without data");
    checkSize(h.width, h.height, 1, 65535ull * 65535ull);
    const uint64_t w2 = (uint64_t(h.width) + 1) & ~uint64_t(1);
    const uint64_t h2 = (uint64_t(h.height) + 1) & ~uint64_t(1);
    const ByteView colourStream = file.slice(h.size, h.pixelSize);
    const ByteView alphaStream = file.slice(uint64_t(h.size) + h.pixelSize, h.alphaSize);

    Picture picture;
    picture.x = int(h.x & 0x7FFFFFFF);
    picture.y = int(h.y & 0x7FFFFFFF);
    picture.width = int(h.width);
    picture.height = int(h.height);
    const size_t w = h.width, count = size_t(h.width) * h.height;

    std::vector<std::vector<uint8_t>> channels; // R, G, B, then A
    if (h.pixelSize != 0) {
        const std::vector<uint8_t> planes = inflateStream(colourStream, 3 * w2 * h2, 3 * w2 * h2);
        for (int c = 2; c >= 0; --c) { // stored blue, green, red
            std::vector<uint8_t> grid(count);
            const uint8_t *plane = planes.data() + size_t(c) * w2 * h2;
            for (size_t y = 0; y < h.height; ++y)
                for (size_t x = 0; x < w; ++x)
                    grid[y * w + x] = plane[4 * ((y / 2) * (w2 / 2) + x / 2) + 2 * (x % 2) + y % 2];
            rebuild(grid, picture.width, picture.height);
            channels.push_back(std::move(grid));
        }
    }
    if (h.alphaSize != 0) {
        // Some writers leave out the padding row; the plane is then one row short.
        const std::vector<uint8_t> plane = inflateStream(alphaStream, w2 * h.height, w2 * h2);
        std::vector<uint8_t> grid(count);
        for (size_t y = 0; y < h.height; ++y)
            std::copy_n(plane.data() + y * w2, w, grid.data() + y * w);
        rebuild(grid, picture.width, picture.height);
        channels.push_back(std::move(grid));
    }

    if (channels.size() == 1) {
        picture.kind = Picture::Kind::Indexed;
        for (int i = 0; i < 256; ++i)
            picture.palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
        picture.pixels = std::move(channels[0]);
        return picture;
    }
    picture.kind = channels.size() == 4 ? Picture::Kind::Rgba : Picture::Kind::Rgb;
    const size_t n = channels.size();
    picture.pixels.resize(count * n);
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < n; ++c)
            picture.pixels[i * n + c] = channels[c][i];
    return picture;
}

} // namespace engine::qnt
