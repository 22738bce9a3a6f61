#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// Writes PMS pictures (header version 1). The pixel streams use the
// format's run commands, chosen greedily: at each pixel the command that
// covers the most pixels, a literal only where no run pays.
namespace pmsencoder {

struct Paletted
{
    int width = 0, height = 0;
    std::vector<uint8_t> indices;                  // rows top-down
    std::array<std::array<uint8_t, 3>, 256> palette{}; // R, G, B
};

struct HighColour
{
    int width = 0, height = 0;
    std::vector<uint16_t> rgb565;                  // rows top-down
    std::vector<uint8_t> alpha;                    // empty: opaque
};

QByteArray encode(const Paletted &picture);
QByteArray encode(const HighColour &picture);

// 8 bits per channel to RGB565, keeping the top bits.
uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b);

} // namespace pmsencoder
