// libFuzzer target for the BMP reader of the PMS saver: any bytes are read
// without a fault, and a picture read has as many pixels as it says.
#include "Bmp.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const engine::bmp::Bitmap b = engine::bmp::read({data, size});
        const size_t pixels = size_t(b.width) * size_t(b.height);
        if ((b.paletted8 ? b.indices.size() : b.argb.size()) != pixels)
            std::abort();
    } catch (const engine::BrokenData &) {
    }
    return 0;
}
