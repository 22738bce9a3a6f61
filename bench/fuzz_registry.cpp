// libFuzzer target over the registry store parser: any bytes must parse, and
// what we write back must read back to the same store.
#include "RegistryStore.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray written = registry::Store::parse(input).serialize();
    if (registry::Store::parse(written).serialize() != written)
        std::abort();
    return 0;
}
