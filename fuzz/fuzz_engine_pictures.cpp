// libFuzzer target for the picture decoders: any bytes are decoded as PMS
// (both headers), QNT and VSP without a fault, and a decoded picture has as
// many pixels as it says.
#include "Pms.h"
#include "Qnt.h"
#include "Vsp.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Decoder = engine::Picture (*)(engine::ByteView);
    for (Decoder decode : {Decoder(engine::pms::decode), Decoder(engine::pms::decodeLegacy),
                           Decoder(engine::qnt::decode), Decoder(engine::vsp::decode)}) {
        try {
            const engine::Picture p = decode({data, size});
            if (p.pixels.size() != size_t(p.width) * size_t(p.height) * size_t(p.channels()))
                std::abort();
        } catch (const engine::BrokenData &) {
        }
    }
    return 0;
}
