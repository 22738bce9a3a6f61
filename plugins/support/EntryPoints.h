#pragma once

#include "Bytes.h"
#include "spi.h"

#include <new>
#include <string>
#include <vector>

// What both engine plug-ins do at their C boundary, beside the pieces all
// our plug-ins share (SpiSupport).
namespace engine::entry {

// The file's bytes from `start` to its end. Throws BrokenData.
std::vector<uint8_t> readFileFrom(const char *path, uint64_t start);

// The lower-case extension of a name, without the dot ("" when none).
std::string extensionOf(const char *name);

// Runs an entry point's body; no exception leaves the plug-in.
template<typename Body>
int guarded(Body body)
{
    try {
        return body();
    } catch (const BrokenData &) {
        return SPI_BROKEN_DATA;
    } catch (const std::bad_alloc &) {
        return SPI_NO_MEMORY;
    } catch (...) {
        return SPI_BROKEN_DATA;
    }
}

// The shared malloc'ed copy for the host (which frees it); running out of
// memory ends the entry point through guarded().
void *handOver(const void *bytes, size_t size);

} // namespace engine::entry
