#pragma once

#include "Bytes.h"
#include "Picture.h"

#include <array>
#include <cstdint>
#include <vector>

// PMS pictures: the "PM" header (versions 1 and 2, 8-bit paletted or RGB565
// with an optional alpha plane) and the older 32-byte header without magic.
// Pixels are stored in rows of run commands: 8-bit indices (also the alpha
// plane) in one scheme, RGB565 in another.
namespace engine::pms {

// The PM header: 48 bytes in version 1, more in later versions. Where each
// field lies and how many bytes it takes, for reading and writing alike.
struct Field
{
    size_t at;
    int bytes;
};
namespace pm {
inline constexpr size_t kHeaderBytes = 48;
inline constexpr Field kVersion{0x02, 2}, kHeaderSize{0x04, 2}, kBitsPerPixel{0x06, 1}, kAlphaBits{0x07, 1},
    kPaletteMask{0x0A, 2}, kX{0x10, 4}, kY{0x14, 4}, kWidth{0x18, 4}, kHeight{0x1C, 4}, kDataOffset{0x20, 4},
    kAuxOffset{0x24, 4};
} // namespace pm

// An 8-bit picture's palette: R, G, B for each of 256 entries.
inline constexpr size_t kPaletteSize = 768;

// The shortest run of each run command; the command's count byte adds 0 to
// 255. Pairs are counted in pairs.
struct RunLengths
{
    int copy, fill, pair;
};
inline constexpr RunLengths kRuns8{3, 4, 3};
inline constexpr RunLengths kRuns16{2, 3, 2};

// The first bytes of a file (any length) start a PM header with a bit depth
// the decoder knows.
bool hasPmHeader(ByteView head);
// The first bytes pass every check of the older header. It has no magic, so
// a file of zeros passes too; callers also look at the file name.
bool hasLegacyHeader(ByteView head);

// Throws BrokenData. The two steps of each (see Picture.h) and the whole.
Picture shape(ByteView file);
void decodeOnto(ByteView file, const Canvas &canvas);
Picture decode(ByteView file);
Picture shapeLegacy(ByteView file);
void decodeLegacyOnto(ByteView file, const Canvas &canvas);
Picture decodeLegacy(ByteView file);

// Pictures to write (header version 1): each side 1 … kMaxSide.
struct Paletted
{
    int width = 0, height = 0;
    std::vector<uint8_t> indices;                      // rows top-down
    std::array<std::array<uint8_t, 3>, 256> palette{}; // R, G, B
};

struct HighColour
{
    int width = 0, height = 0;
    std::vector<uint16_t> rgb565; // rows top-down
    std::vector<uint8_t> alpha;   // empty: opaque
};

// Each row is written in the fewest bytes its commands allow (every command
// and length weighed, not the longest run first). Throws BeyondFormat when a
// side is out of range.
std::vector<uint8_t> encode(const Paletted &picture);
std::vector<uint8_t> encode(const HighColour &picture);

// 8 bits per channel to RGB565, keeping the top bits.
uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b);

} // namespace engine::pms
