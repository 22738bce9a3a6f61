#include "Pms.h"

#include <algorithm>

namespace engine::pms {

namespace {

// What a run command's count byte adds to its shortest run at the most.
constexpr int kMaxCount = 255;

// One row position of a picture and the runs that start there.
template<typename Pixel>
struct Cursor
{
    const std::vector<Pixel> &pixels;
    int width, height, x, y;

    Pixel at(int dx, int dy = 0) const { return pixels[size_t(y + dy) * size_t(width) + size_t(x + dx)]; }
    int left() const { return width - x; }

    // Pixels equal to those rowsUp rows above, up to max.
    int sameAsAbove(int rowsUp, int max) const
    {
        if (y < rowsUp)
            return 0;
        const int limit = std::min(max, left());
        int n = 0;
        while (n < limit && at(n) == at(n, -rowsUp))
            ++n;
        return n;
    }
    int sameValue(int max) const
    {
        const int limit = std::min(max, left());
        int n = 1;
        while (n < limit && at(n) == at(0))
            ++n;
        return n;
    }
    // Repeats of the pair at x, x+1.
    int pairRepeats(int max) const
    {
        const int limit = std::min(max, left() / 2);
        int n = 0;
        while (n < limit && at(2 * n) == at(0) && at(2 * n + 1) == at(1))
            ++n;
        return n;
    }
};

// A run command and how many pixels it covers.
struct Run
{
    uint8_t code = 0;
    int pixels = 0;
};

template<typename Pixel>
Run bestRun(const Cursor<Pixel> &c, const RunLengths &shortest)
{
    Run best;
    const auto consider = [&](uint8_t code, int pixels, int min) {
        if (pixels >= min && pixels > best.pixels)
            best = {code, pixels};
    };
    consider(0xFF, c.sameAsAbove(1, shortest.copy + kMaxCount), shortest.copy);
    consider(0xFE, c.sameAsAbove(2, shortest.copy + kMaxCount), shortest.copy);
    consider(0xFD, c.sameValue(shortest.fill + kMaxCount), shortest.fill);
    if (c.left() >= 2 * shortest.pair)
        consider(0xFC, 2 * c.pairRepeats(shortest.pair + kMaxCount), 2 * shortest.pair);
    return best;
}

void putPixel(std::vector<uint8_t> &out, uint8_t p)
{
    out.push_back(p);
}

void putPixel(std::vector<uint8_t> &out, uint16_t p)
{
    appendLe(out, p, 2);
}

// The command of a run found at the cursor, with its count and pixels.
template<typename Pixel>
void putRun(std::vector<uint8_t> &out, const Run &run, const Cursor<Pixel> &c, const RunLengths &shortest)
{
    out.push_back(run.code);
    switch (run.code) {
    case 0xFF:
    case 0xFE:
        out.push_back(uint8_t(run.pixels - shortest.copy));
        break;
    case 0xFD:
        out.push_back(uint8_t(run.pixels - shortest.fill));
        putPixel(out, c.at(0));
        break;
    case 0xFC:
        out.push_back(uint8_t(run.pixels / 2 - shortest.pair));
        putPixel(out, c.at(0));
        putPixel(out, c.at(1));
        break;
    }
}

// Where no run pays, the 8-bit scheme stores the index, marked when it would
// read as a command. Returns the pixels covered.
int putOther(std::vector<uint8_t> &out, const Cursor<uint8_t> &c)
{
    const uint8_t v = c.at(0);
    if (v >= 0xF8)
        out.push_back(0xF8);
    out.push_back(v);
    return 1;
}

constexpr uint16_t kSharedBits = 0xE61C;

// The per-pixel byte of the shared-high-bits command.
uint8_t lowBits(uint16_t p)
{
    return uint8_t(((p >> 5) & 0xC0) | ((p >> 3) & 0x3C) | (p & 0x03));
}

uint8_t highBits(uint16_t p)
{
    return uint8_t(((p >> 8) & 0xE0) | ((p >> 6) & 0x18) | ((p >> 2) & 0x07));
}

// The 16-bit scheme has more: copies from the diagonal above, pixels that
// share their high bits, then the colour itself.
int putOther(std::vector<uint8_t> &out, const Cursor<uint16_t> &c)
{
    const uint16_t p = c.at(0);
    if (c.y > 0 && c.x > 0 && p == c.at(-1, -1)) {
        out.push_back(0xFB);
        return 1;
    }
    if (c.y > 0 && c.left() > 1 && p == c.at(1, -1)) {
        out.push_back(0xFA);
        return 1;
    }
    // Pixels that share their high bits, up to where a run begins.
    int shared = 1;
    for (Cursor<uint16_t> next = c; shared < std::min(256, c.left()); ++shared) {
        next.x = c.x + shared;
        if ((next.at(0) & kSharedBits) != (p & kSharedBits) || bestRun(next, kRuns16).pixels > 0)
            break;
    }
    if (shared >= 3) {
        out.push_back(0xF9);
        out.push_back(uint8_t(shared - 1));
        out.push_back(highBits(p));
        for (int i = 0; i < shared; ++i)
            out.push_back(lowBits(c.at(i)));
        return shared;
    }
    if ((p & 0xFF) >= 0xF8)
        out.push_back(0xF8);
    putPixel(out, p);
    return 1;
}

template<typename Pixel>
void encodeRows(std::vector<uint8_t> &out, const std::vector<Pixel> &pixels, int width, int height,
                const RunLengths &shortest)
{
    for (int y = 0; y < height; ++y) {
        Cursor<Pixel> c{pixels, width, height, 0, y};
        while (c.x < width) {
            const Run run = bestRun(c, shortest);
            if (run.pixels > 0) {
                putRun(out, run, c, shortest);
                c.x += run.pixels;
            } else {
                c.x += putOther(out, c);
            }
        }
    }
}

void put(std::vector<uint8_t> &out, Field f, uint32_t value)
{
    putLe(out, f.at, value, f.bytes);
}

std::vector<uint8_t> header(int bitsPerPixel, int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw BeyondFormat("PMS side out of range");
    std::vector<uint8_t> h(pm::kHeaderBytes, 0);
    h[0] = 'P';
    h[1] = 'M';
    put(h, pm::kVersion, 1);
    put(h, pm::kHeaderSize, uint32_t(pm::kHeaderBytes));
    put(h, pm::kBitsPerPixel, uint32_t(bitsPerPixel));
    put(h, pm::kPaletteMask, 0xFFFF); // the whole palette is shown
    put(h, pm::kWidth, uint32_t(width));
    put(h, pm::kHeight, uint32_t(height));
    return h;
}

} // namespace

uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b)
{
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

std::vector<uint8_t> encode(const Paletted &picture)
{
    std::vector<uint8_t> out = header(8, picture.width, picture.height);
    put(out, pm::kDataOffset, uint32_t(pm::kHeaderBytes + kPaletteSize));
    put(out, pm::kAuxOffset, uint32_t(pm::kHeaderBytes));
    for (const auto &entry : picture.palette)
        out.insert(out.end(), entry.begin(), entry.end());
    encodeRows(out, picture.indices, picture.width, picture.height, kRuns8);
    return out;
}

std::vector<uint8_t> encode(const HighColour &picture)
{
    std::vector<uint8_t> out = header(16, picture.width, picture.height);
    put(out, pm::kDataOffset, uint32_t(pm::kHeaderBytes));
    encodeRows(out, picture.rgb565, picture.width, picture.height, kRuns16);
    if (!picture.alpha.empty()) {
        put(out, pm::kAlphaBits, 8);
        put(out, pm::kAuxOffset, uint32_t(out.size()));
        encodeRows(out, picture.alpha, picture.width, picture.height, kRuns8);
    }
    return out;
}

} // namespace engine::pms
