#include "Bmp.h"

namespace engine::bmp {

namespace {

constexpr uint64_t kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12; // the old OS/2 header, 16-bit sides
enum Compression : uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

} // namespace

bool cutShort(ByteView file)
{
    if (!file.has(0, kFileHeader + 4) || file.data[0] != 'B' || file.data[1] != 'M')
        return false;
    const uint64_t offset = file.u32(10);
    const uint32_t infoSize = file.u32(14);
    if (offset > file.size || !file.has(kFileHeader, infoSize < kCoreHeader ? kCoreHeader : infoSize))
        return true;
    const bool core = infoSize == kCoreHeader;
    if (!core && infoSize < 40)
        return false;
    const int64_t width = core ? file.u16(18) : int32_t(file.u32(18));
    const int64_t height = core ? file.u16(20) : int32_t(file.u32(22));
    const uint64_t bitCount = file.u16(core ? 24 : 28);
    const uint32_t compression = core ? uint32_t(Rgb) : file.u32(30);
    if (width <= 0 || height == 0)
        return false;
    const uint64_t rows = uint64_t(height < 0 ? -height : height);
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    switch (compression) {
    case Rgb:
    case BitFields:
    case AlphaBitFields:
        // rows × stride may not fit 64 bits; the quotient always does.
        return stride != 0 && rows > (file.size - offset) / stride;
    case Rle8:
    case Rle4:
        return !file.has(offset, file.u32(34));
    default:
        return false;
    }
}

} // namespace engine::bmp
