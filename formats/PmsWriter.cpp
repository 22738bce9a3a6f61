#include "Pms.h"

#include <algorithm>

namespace engine::pms {

namespace {

// What a run command's count byte adds to its shortest run at the most.
constexpr int kMaxCount = 255;
// The shared-high-bits command of the 16-bit scheme: up to 256 pixels whose
// bits under this mask agree, one byte each after a header of three.
constexpr uint16_t kSharedBits = 0xE61C;
constexpr int kMaxShared = 256;

// The per-pixel byte of the shared-high-bits command.
uint8_t lowBits(uint16_t p)
{
    return uint8_t(((p >> 5) & 0xC0) | ((p >> 3) & 0x3C) | (p & 0x03));
}

uint8_t highBits(uint16_t p)
{
    return uint8_t(((p >> 8) & 0xE0) | ((p >> 6) & 0x18) | ((p >> 2) & 0x07));
}

void putPixel(std::vector<uint8_t> &out, uint8_t p)
{
    out.push_back(p);
}

void putPixel(std::vector<uint8_t> &out, uint16_t p)
{
    appendLe(out, p, 2);
}

constexpr int pixelBytes(uint8_t)
{
    return 1;
}

constexpr int pixelBytes(uint16_t)
{
    return 2;
}

// A pixel stored as it is; one whose first byte would read as a command is
// marked first.
template<typename Pixel>
int literalBytes(Pixel p)
{
    return pixelBytes(p) + ((p & 0xFF) >= 0xF8 ? 1 : 0);
}

// The best end of one kind of run, for each position of a row worked from
// its end back to the front. A run from x may end anywhere from x + shortest
// to x + its length (at most longest); both bounds only move towards the
// front as x does (a run from x - 1 ends where the one from x ends, or
// before x), so the candidates are kept in a queue, farthest first, each
// costing no more than those after it: a nearer candidate that costs less
// outlives the farther ones it beats.
class RunEnds
{
public:
    RunEnds(int shortest, int longest, int rowEnd)
        : m_shortest(shortest)
        , m_longest(longest)
        , m_rowEnd(rowEnd)
        , m_queue(size_t(rowEnd) + 1)
    {
    }
    void startRow() { m_oldest = m_newest = 0; }
    // The end of least cost(end) for a run from x of `length` pixels (0:
    // none), or -1. Every position from the row's end down to x is passed in
    // turn, and cost is known for every position after x.
    template<typename Cost>
    int best(int x, int length, Cost cost)
    {
        const int candidate = x + m_shortest;
        if (candidate <= m_rowEnd) {
            while (m_newest > m_oldest && cost(m_queue[m_newest - 1]) > cost(candidate))
                --m_newest;
            m_queue[m_newest++] = candidate;
        }
        const int reach = x + std::min(length, m_longest);
        while (m_newest > m_oldest && m_queue[m_oldest] > reach)
            ++m_oldest;
        return reach >= candidate && m_newest > m_oldest ? m_queue[m_oldest] : -1;
    }

private:
    int m_shortest, m_longest, m_rowEnd;
    std::vector<int> m_queue;
    size_t m_oldest = 0, m_newest = 0;
};

// One command of a row: its code (0 for a pixel as it is) and the pixels it
// covers.
struct Step
{
    uint8_t code = 0;
    int pixels = 1;
};

// The fewest bytes for a row: working back from its end, each position
// takes the command after which the rest of the row costs least, over every
// command and length that may start there (copies from one and two rows
// above, fills, repeated pairs, and in the 16-bit scheme copies from the
// diagonals and runs of shared high bits). The runs' costs do not depend on
// their lengths, so for each kind the best length is the end of least cost.
template<typename Pixel>
class RowPlanner
{
public:
    RowPlanner(int width, const RunLengths &shortest)
        : m_width(width)
        , m_cost(size_t(width) + 1)
        , m_steps(size_t(width))
        , m_same1(size_t(width) + 1)
        , m_same2(size_t(width) + 1)
        , m_fill(size_t(width) + 1)
        , m_pairs(size_t(width) + 2)
        , m_shared(size_t(width) + 1)
        , m_copy1(shortest.copy, shortest.copy + kMaxCount, width)
        , m_copy2(shortest.copy, shortest.copy + kMaxCount, width)
        , m_fills(shortest.fill, shortest.fill + kMaxCount, width)
        , m_pairRuns{RunEnds(2 * shortest.pair, 2 * (shortest.pair + kMaxCount), width),
                     RunEnds(2 * shortest.pair, 2 * (shortest.pair + kMaxCount), width)}
        , m_sharedRuns(2, kMaxShared, width)
    {
    }

    // The commands of a row, given it and the two rows above (null where
    // the picture has none).
    const std::vector<Step> &plan(const Pixel *row, const Pixel *up1, const Pixel *up2)
    {
        constexpr bool wide = sizeof(Pixel) == 2;
        constexpr int copyCost = 2, fillCost = 2 + pixelBytes(Pixel()), pairCost = 2 + 2 * pixelBytes(Pixel());
        const int w = m_width;
        for (RunEnds *ends : {&m_copy1, &m_copy2, &m_fills, &m_pairRuns[0], &m_pairRuns[1], &m_sharedRuns})
            ends->startRow();
        const auto cost = [this](int end) { return m_cost[size_t(end)]; };
        // 3 + n bytes for n pixels of shared high bits: the best end has the
        // least cost + end.
        const auto costPlusEnd = [this](int end) { return m_cost[size_t(end)] + end; };
        m_cost[size_t(w)] = 0;
        m_same1[size_t(w)] = m_same2[size_t(w)] = m_fill[size_t(w)] = m_shared[size_t(w)] = 0;
        m_pairs[size_t(w)] = m_pairs[size_t(w) + 1] = 0;
        for (int x = w - 1; x >= 0; --x) {
            const size_t i = size_t(x);
            const Pixel p = row[i];
            m_same1[i] = up1 && p == up1[i] ? m_same1[i + 1] + 1 : 0;
            m_same2[i] = up2 && p == up2[i] ? m_same2[i + 1] + 1 : 0;
            m_fill[i] = x + 1 < w && p == row[i + 1] ? m_fill[i + 1] + 1 : 1;
            m_pairs[i] = x + 1 >= w ? 0 : x + 3 < w && row[i + 2] == p && row[i + 3] == row[i + 1] ? m_pairs[i + 2] + 1 : 1;
            m_shared[i] = x + 1 < w && (row[i + 1] & kSharedBits) == (p & kSharedBits) ? m_shared[i + 1] + 1 : 1;

            Step best{0, 1};
            int least = literalBytes(p) + m_cost[i + 1];
            const auto consider = [&](uint8_t code, int bytes, int end) {
                if (end >= 0 && bytes + m_cost[size_t(end)] < least) {
                    least = bytes + m_cost[size_t(end)];
                    best = {code, end - x};
                }
            };
            consider(0xFF, copyCost, m_copy1.best(x, m_same1[i], cost));
            consider(0xFE, copyCost, m_copy2.best(x, m_same2[i], cost));
            consider(0xFD, fillCost, m_fills.best(x, m_fill[i], cost));
            consider(0xFC, pairCost, m_pairRuns[i % 2].best(x, 2 * m_pairs[i], cost));
            if constexpr (wide) {
                if (up1 && x > 0 && p == up1[i - 1])
                    consider(0xFB, 1, x + 1);
                if (up1 && x + 1 < w && p == up1[i + 1])
                    consider(0xFA, 1, x + 1);
                const int end = m_sharedRuns.best(x, m_shared[i], costPlusEnd);
                consider(0xF9, 3 + end - x, end);
            }
            m_steps[i] = best;
            m_cost[i] = least;
        }
        m_plan.clear();
        for (int x = 0; x < w; x += m_steps[size_t(x)].pixels)
            m_plan.push_back(m_steps[size_t(x)]);
        return m_plan;
    }

private:
    int m_width;
    std::vector<int> m_cost; // bytes from a position to the row's end
    std::vector<Step> m_steps;
    // From each position: pixels equal to those one and two rows above, equal
    // to it, repeats of its pair, sharing its high bits.
    std::vector<int> m_same1, m_same2, m_fill, m_pairs, m_shared;
    // Pairs end on positions of their start's parity, each kept apart.
    RunEnds m_copy1, m_copy2, m_fills, m_pairRuns[2], m_sharedRuns;
    std::vector<Step> m_plan;
};

template<typename Pixel>
void putStep(std::vector<uint8_t> &out, const Step &step, const Pixel *at, const RunLengths &shortest)
{
    switch (step.code) {
    case 0:
        if ((at[0] & 0xFF) >= 0xF8)
            out.push_back(0xF8);
        putPixel(out, at[0]);
        break;
    case 0xFF:
    case 0xFE:
        out.push_back(step.code);
        out.push_back(uint8_t(step.pixels - shortest.copy));
        break;
    case 0xFD:
        out.push_back(step.code);
        out.push_back(uint8_t(step.pixels - shortest.fill));
        putPixel(out, at[0]);
        break;
    case 0xFC:
        out.push_back(step.code);
        out.push_back(uint8_t(step.pixels / 2 - shortest.pair));
        putPixel(out, at[0]);
        putPixel(out, at[1]);
        break;
    case 0xFB:
    case 0xFA:
        out.push_back(step.code);
        break;
    case 0xF9:
        if constexpr (sizeof(Pixel) == 2) {
            out.push_back(step.code);
            out.push_back(uint8_t(step.pixels - 1));
            out.push_back(highBits(at[0]));
            for (int i = 0; i < step.pixels; ++i)
                out.push_back(lowBits(at[i]));
        }
        break;
    }
}

template<typename Pixel>
void encodeRows(std::vector<uint8_t> &out, const std::vector<Pixel> &pixels, int width, int height,
                const RunLengths &shortest)
{
    RowPlanner<Pixel> planner(width, shortest);
    const size_t w = size_t(width);
    for (int y = 0; y < height; ++y) {
        const Pixel *row = &pixels[size_t(y) * w];
        const Pixel *at = row;
        for (const Step &step : planner.plan(row, y >= 1 ? row - w : nullptr, y >= 2 ? row - 2 * w : nullptr)) {
            putStep(out, step, at, shortest);
            at += step.pixels;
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
