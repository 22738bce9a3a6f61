// libFuzzer target for the ALD reader: any bytes are read as a volume file,
// under a name with and without a volume letter, without a fault; what it
// lists lies inside the file.
#include "Ald.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const engine::ald::MemorySource source({data, size});
    engine::ald::hasPointerTable({data, size});
    for (int nameVolume : {0, 1, 2}) {
        try {
            const engine::ald::Volume volume = engine::ald::readVolume(source, nameVolume);
            for (const engine::ald::Member &m : volume.members)
                if (m.dataOffset + m.dataSize > size)
                    std::abort();
        } catch (const engine::BrokenData &) {
        }
    }
    return 0;
}
