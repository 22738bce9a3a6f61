#include "Dib.h"

#include "EntryPoints.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine::dib {

void handOver(const Picture &picture, void **info, void **bits)
{
    const int channels = picture.channels();
    const size_t bitCount = size_t(channels) * 8;
    const size_t stride = (size_t(picture.width) * bitCount + 31) / 32 * 4;
    const size_t colours = picture.kind == Picture::Kind::Indexed ? 256 : 0;

    SpiBitmapInfoHeader header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    header.biHeight = picture.height;
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bitCount);
    header.biSizeImage = uint32_t(stride * size_t(picture.height));

    std::vector<uint8_t> infoBlock(sizeof header + 4 * colours, 0);
    std::memcpy(infoBlock.data(), &header, sizeof header);
    for (size_t i = 0; i < colours; ++i) {
        uint8_t *quad = &infoBlock[sizeof header + 4 * i];
        quad[0] = picture.palette[i][2];
        quad[1] = picture.palette[i][1];
        quad[2] = picture.palette[i][0];
    }

    std::unique_ptr<uint8_t, decltype(&std::free)> pixels(
        static_cast<uint8_t *>(std::calloc(stride * size_t(picture.height) + 1, 1)), &std::free);
    if (!pixels)
        throw std::bad_alloc();
    const size_t w = size_t(picture.width);
    for (size_t y = 0; y < size_t(picture.height); ++y) {
        const uint8_t *from = &picture.pixels[y * w * size_t(channels)];
        uint8_t *to = pixels.get() + (size_t(picture.height) - 1 - y) * stride;
        if (channels == 1) {
            std::memcpy(to, from, w);
            continue;
        }
        for (size_t x = 0; x < w; ++x, from += channels, to += channels) {
            to[0] = from[2]; // B, G, R(, A)
            to[1] = from[1];
            to[2] = from[0];
            if (channels == 4)
                to[3] = from[3];
        }
    }
    *info = entry::handOver(infoBlock.data(), infoBlock.size());
    *bits = pixels.release();
}

} // namespace engine::dib
