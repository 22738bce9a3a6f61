#include "Picture.h"

#include "Bytes.h"

namespace engine {

void checkSize(uint64_t width, uint64_t height, uint64_t streamBytes, uint64_t pixelsPerByte)
{
    if (width == 0 || height == 0 || width > uint64_t(kMaxSide) || height > uint64_t(kMaxSide))
        broken("picture size out of range");
    if (width * height > streamBytes * pixelsPerByte)
        broken("picture larger than its stream can hold");
}

} // namespace engine
