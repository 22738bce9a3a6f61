#pragma once

#include "spi.h"

#include <cstddef>
#include <string>
#include <vector>

namespace spi {

// One picture or archive format as a plug-in reports it: file name patterns
// ("*.png;*.PNG") and a description, both code page 932 bytes.
struct Format
{
    std::string patterns;
    std::string description;
};

// GetPluginInfo from the version text and the format table: 0 the version,
// 1 the plug-in's description, 2n+2 and 2n+3 the n-th format.
int pluginInfo(int infono, char *buf, int buflen, const std::string &version,
               const std::string &about, const std::vector<Format> &formats);

// The file's first bytes (at most `count`), from IsSupported's second
// argument: a descriptor (read from its current position, which is put back)
// or the address of the SPI_HEAD_SIZE-byte block.
std::string head(intptr_t dw, size_t count = SPI_HEAD_SIZE);

// A malloc'ed copy of the bytes, for a block handed back to the host.
void *handOver(const void *data, size_t size);

// Bottom-up rows of a 24-bit picture, padded to 4 bytes.
inline size_t dibStride(int width, int bitCount)
{
    return (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
}

// A BITMAPINFOHEADER for a picture, followed by `colours` B, G, R, 0 quads.
std::vector<unsigned char> bitmapInfo(int width, int height, int bitCount,
                                      const std::vector<unsigned char> &quads = {});

} // namespace spi
