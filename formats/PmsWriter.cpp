#include "PmsWriter.h"

#include "Error.h"

#include <algorithm>

namespace pmsencoder {

namespace {

constexpr int kHeaderSize = 48;
constexpr int kPaletteSize = 768;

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

// The bias and the longest run of each command differ between the two
// schemes; the table of each scheme says them.
struct RunKinds
{
    int copyMin, copyMax, fillMin, fillMax, pairMin, pairMax;
};
constexpr RunKinds kRuns8{3, 258, 4, 259, 3, 258};
constexpr RunKinds kRuns16{2, 257, 3, 258, 2, 257};

template<typename Pixel>
Run bestRun(const Cursor<Pixel> &c, const RunKinds &k)
{
    Run best;
    const auto consider = [&](uint8_t code, int pixels, int min) {
        if (pixels >= min && pixels > best.pixels)
            best = {code, pixels};
    };
    consider(0xFF, c.sameAsAbove(1, k.copyMax), k.copyMin);
    consider(0xFE, c.sameAsAbove(2, k.copyMax), k.copyMin);
    consider(0xFD, c.sameValue(k.fillMax), k.fillMin);
    if (c.left() >= 2 * k.pairMin)
        consider(0xFC, 2 * c.pairRepeats(k.pairMax), 2 * k.pairMin);
    return best;
}

void put16(QByteArray &out, uint16_t p)
{
    out.append(char(p & 0xFF));
    out.append(char(p >> 8));
}

QByteArray encodeRows8(const std::vector<uint8_t> &pixels, int width, int height)
{
    QByteArray out;
    for (int y = 0; y < height; ++y) {
        Cursor<uint8_t> c{pixels, width, height, 0, y};
        while (c.x < width) {
            const Run run = bestRun(c, kRuns8);
            if (run.pixels == 0) {
                const uint8_t v = c.at(0);
                if (v >= 0xF8)
                    out.append(char(0xF8));
                out.append(char(v));
                ++c.x;
                continue;
            }
            out.append(char(run.code));
            switch (run.code) {
            case 0xFF:
            case 0xFE:
                out.append(char(run.pixels - kRuns8.copyMin));
                break;
            case 0xFD:
                out.append(char(run.pixels - kRuns8.fillMin));
                out.append(char(c.at(0)));
                break;
            case 0xFC:
                out.append(char(run.pixels / 2 - kRuns8.pairMin));
                out.append(char(c.at(0)));
                out.append(char(c.at(1)));
                break;
            }
            c.x += run.pixels;
        }
    }
    return out;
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

QByteArray encodeRows16(const std::vector<uint16_t> &pixels, int width, int height)
{
    QByteArray out;
    for (int y = 0; y < height; ++y) {
        Cursor<uint16_t> c{pixels, width, height, 0, y};
        while (c.x < width) {
            const Run run = bestRun(c, kRuns16);
            if (run.pixels > 0) {
                out.append(char(run.code));
                switch (run.code) {
                case 0xFF:
                case 0xFE:
                    out.append(char(run.pixels - kRuns16.copyMin));
                    break;
                case 0xFD:
                    out.append(char(run.pixels - kRuns16.fillMin));
                    put16(out, c.at(0));
                    break;
                case 0xFC:
                    out.append(char(run.pixels / 2 - kRuns16.pairMin));
                    put16(out, c.at(0));
                    put16(out, c.at(1));
                    break;
                }
                c.x += run.pixels;
                continue;
            }
            const uint16_t p = c.at(0);
            if (y > 0 && c.x > 0 && p == c.at(-1, -1)) {
                out.append(char(0xFB));
                ++c.x;
                continue;
            }
            if (y > 0 && c.left() > 1 && p == c.at(1, -1)) {
                out.append(char(0xFA));
                ++c.x;
                continue;
            }
            // Pixels that share their high bits, up to where a run begins.
            int shared = 1;
            for (Cursor<uint16_t> next = c; shared < std::min(256, c.left()); ++shared) {
                next.x = c.x + shared;
                if ((next.at(0) & kSharedBits) != (p & kSharedBits) || bestRun(next, kRuns16).pixels > 0)
                    break;
            }
            if (shared >= 3) {
                out.append(char(0xF9));
                out.append(char(shared - 1));
                out.append(char(highBits(p)));
                for (int i = 0; i < shared; ++i)
                    out.append(char(lowBits(c.at(i))));
                c.x += shared;
                continue;
            }
            if ((p & 0xFF) >= 0xF8)
                out.append(char(0xF8));
            put16(out, p);
            ++c.x;
        }
    }
    return out;
}

void putLe(QByteArray &out, int offset, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[offset + i] = char((value >> (8 * i)) & 0xFF);
}

QByteArray header(int bitsPerPixel, int width, int height)
{
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        throw Error(QStringLiteral("PMS にできない大きさです: %1×%2").arg(width).arg(height));
    QByteArray h(kHeaderSize, '\0');
    h[0] = 'P';
    h[1] = 'M';
    putLe(h, 0x02, 1, 2);
    putLe(h, 0x04, kHeaderSize, 2);
    putLe(h, 0x06, quint32(bitsPerPixel), 1);
    putLe(h, 0x0A, 0xFFFF, 2); // the whole palette is shown
    putLe(h, 0x18, quint32(width), 4);
    putLe(h, 0x1C, quint32(height), 4);
    return h;
}

} // namespace

uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b)
{
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

QByteArray encode(const Paletted &picture)
{
    QByteArray out = header(8, picture.width, picture.height);
    putLe(out, 0x20, kHeaderSize + kPaletteSize, 4);
    putLe(out, 0x24, kHeaderSize, 4);
    for (const auto &entry : picture.palette)
        out.append(reinterpret_cast<const char *>(entry.data()), 3);
    out.append(encodeRows8(picture.indices, picture.width, picture.height));
    return out;
}

QByteArray encode(const HighColour &picture)
{
    QByteArray out = header(16, picture.width, picture.height);
    putLe(out, 0x20, kHeaderSize, 4);
    out.append(encodeRows16(picture.rgb565, picture.width, picture.height));
    if (!picture.alpha.empty()) {
        putLe(out, 0x07, 8, 1);
        putLe(out, 0x24, quint32(out.size()), 4);
        out.append(encodeRows8(picture.alpha, picture.width, picture.height));
    }
    return out;
}

} // namespace pmsencoder
