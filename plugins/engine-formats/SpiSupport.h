#pragma once

#include "Bytes.h"
#include "spi.h"

#include <new>
#include <string>
#include <vector>

// What both plug-ins do at their C boundary.
namespace engine::spi {

// GetPluginInfo's answer: `text` copied with its NUL when there is room.
int copyInfo(const char *text, char *buf, int buflen);

// The first bytes IsSupported is shown: read from the descriptor (without
// moving it) or taken from the host's block of SPI_HEAD_SIZE bytes.
std::vector<uint8_t> headOf(intptr_t dw);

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

// A malloc'ed copy for the host, which frees it.
void *handOver(const void *bytes, size_t size);

} // namespace engine::spi
