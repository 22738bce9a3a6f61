/*
 * Builds the two blocks in which a picture is handed to the host. One is a header followed by a B,
 * G, R, 0 colour table for indexed shapes. The other is a zeroed pixel block, which the caller's
 * decode fills through a canvas that walks the rows from the last one upward.
 */
#include "Dib.h"

#include "EntryPoints.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine::dib {

void handOver(const Picture &shape, const std::function<void(const Canvas &)> &decode, void **info, void **bits)
{
    const int channels = shape.channels();
    const size_t bitCount = size_t(channels) * 8;
    // Rows are padded to whole 32-bit words: a width of 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes.
    const size_t stride = (size_t(shape.width) * bitCount + 31) / 32 * 4;
    const size_t colours = shape.kind == Picture::Kind::Indexed ? 256 : 0;

    SpiBitmapInfoHeader header{};
    header.biSize = sizeof header;
    header.biWidth = shape.width;
    header.biHeight = shape.height;
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bitCount);
    header.biSizeImage = uint32_t(stride * size_t(shape.height));

    std::vector<uint8_t> infoBlock(sizeof header + 4 * colours, 0);
    std::memcpy(infoBlock.data(), &header, sizeof header);
    for (size_t i = 0; i < colours; ++i) {
        uint8_t *quad = &infoBlock[sizeof header + 4 * i];
        quad[0] = shape.palette[i][2];
        quad[1] = shape.palette[i][1];
        quad[2] = shape.palette[i][0];
    }

    // Rows bottom-up, their padding zero: the block is cleared, which for a
    // large one costs nothing more than the fresh pages it comes in.
    std::unique_ptr<uint8_t, decltype(&std::free)> pixels(
        static_cast<uint8_t *>(std::calloc(stride * size_t(shape.height) + 1, 1)), &std::free);
    if (!pixels)
        throw std::bad_alloc();
    const std::ptrdiff_t rowStep = std::ptrdiff_t(stride);
    // The canvas starts at the block's last row with a negative step, so the picture's first row
    // lands at the end, as bottom-up rows need.
    decode({pixels.get() + (size_t(shape.height) - 1) * stride, -rowStep, true});
    *info = entry::handOver(infoBlock.data(), infoBlock.size());
    *bits = pixels.release();
}

} // namespace engine::dib
