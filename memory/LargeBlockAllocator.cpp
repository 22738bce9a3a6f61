// The program's operator new and delete: malloc and free as the standard
// library's, with large blocks reported to LargeBlocks. Linked into the
// programs that hold large documents; the standard library's other forms
// (arrays, nothrow, sized delete) come here through these two.
#include "LargeBlocks.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

// A sanitizer brings its own forms, which must pair with each other.
#if defined(__SANITIZE_ADDRESS__)
#define VESK_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_SANITIZED
#endif
#endif

#ifndef VESK_SANITIZED

namespace {

// Large blocks each get a mapping of their own, so that freeing one gives its
// memory back at once; malloc would otherwise start putting them on its heap
// once one has been freed, where a freed block may stay in memory.
const int g_largeBlocksMappedAlone = mallopt(M_MMAP_THRESHOLD, int(largeblocks::kLargeBlock));

} // namespace

void *operator new(std::size_t size)
{
    void *block;
    while (!(block = std::malloc(size ? size : 1))) {
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
    largeblocks::allocated(block, size);
    return block;
}

void operator delete(void *block) noexcept
{
    if (!block)
        return;
    largeblocks::freed(block);
    std::free(block);
}

#endif
