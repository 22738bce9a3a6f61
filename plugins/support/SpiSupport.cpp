/*
 * Shared pieces of the plug-in C interface. GetPluginInfo answers come from a version text, a
 * description and the format table, each written into the host's buffer by copyText. IsSupported's
 * head comes either from a descriptor or from a memory block. Blocks for the host are malloc'ed
 * copies, and bitmap info headers are built with their colour table behind them.
 */
#include "SpiSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace spi {

namespace {

int copyText(const std::string &text, char *buf, int buflen)
{
    if (!buf || buflen <= 0)
        return 0;
    // At most buflen bytes are copied and the count is returned; a zero follows only when there is
    // room, so a text that fills the buffer exactly has none.
    const int n = int(std::min<size_t>(text.size(), size_t(buflen)));
    std::memcpy(buf, text.data(), size_t(n));
    if (n < buflen)
        buf[n] = '\0';
    return n;
}

} // namespace

int pluginInfo(int infono, char *buf, int buflen, const std::string &version,
               const std::string &about, const std::vector<Format> &formats)
{
    if (infono == 0)
        return copyText(version, buf, buflen);
    if (infono == 1)
        return copyText(about, buf, buflen);
    // Format entries come in pairs: infono 2 gives format 0's patterns, 3 its description, and 4
    // format 1's patterns. A negative infono is caught by the check below before n is used.
    const size_t n = size_t(infono - 2) / 2;
    if (infono < 2 || n >= formats.size())
        return 0;
    return copyText(infono % 2 == 0 ? formats[n].patterns : formats[n].description, buf, buflen);
}

std::string head(intptr_t dw, size_t count)
{
    count = std::min<size_t>(count, SPI_HEAD_SIZE);
    // A value at or above SPI_FD_LIMIT is taken as the address of the head block, below it as a
    // descriptor.
    if (dw >= SPI_FD_LIMIT)
        return std::string(reinterpret_cast<const char *>(dw), count);
    std::string bytes(count, '\0');
    const int fd = int(dw);
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    const ssize_t got = ::read(fd, bytes.data(), count);
    bytes.resize(got > 0 ? size_t(got) : 0);
    // A short or failed read is padded with zeros, so the result has exactly count bytes either
    // way.
    bytes.resize(count, '\0');
    if (start >= 0)
        ::lseek(fd, start, SEEK_SET);
    return bytes;
}

void *handOver(const void *data, size_t size)
{
    // An empty copy still gets a one-byte block, so a null result means only that malloc failed.
    void *block = std::malloc(std::max<size_t>(size, 1));
    if (block && size)
        std::memcpy(block, data, size);
    return block;
}

std::vector<unsigned char> bitmapInfo(int width, int height, int bitCount,
                                      const std::vector<unsigned char> &quads)
{
    SpiBitmapInfoHeader h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(bitCount);
    // For example, width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes a row, and height 2 then
    // gives 24.
    h.biSizeImage = uint32_t(dibStride(width, bitCount) * size_t(height));
    // Each colour-table entry takes four bytes.
    h.biClrUsed = uint32_t(quads.size() / 4);
    std::vector<unsigned char> block(sizeof h + quads.size());
    std::memcpy(block.data(), &h, sizeof h);
    std::copy(quads.begin(), quads.end(), block.begin() + sizeof h);
    return block;
}

} // namespace spi
