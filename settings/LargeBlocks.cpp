#include "LargeBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

namespace largeblocks {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

struct Block
{
    void *start = nullptr;
    std::size_t size = 0;
};

// The blocks noted by the ZeroPageRelease that watches: those its thread
// allocates. Blocks may be freed on any thread, so the list is shared; it is
// looked at only while one watches.
struct Watch
{
    std::mutex lock;
    std::thread::id owner;
    std::array<Block, 8> blocks;
};
Watch g_watch;
std::atomic<bool> g_watching{false};
// How many blocks are noted, so that frees need not wait for the lock while
// none are. A block freed on another thread came there after it was noted.
std::atomic<int> g_noted{0};

std::uintptr_t roundDown(std::uintptr_t address, std::uintptr_t unit)
{
    return address & ~(unit - 1);
}

std::uintptr_t roundUp(std::uintptr_t address, std::uintptr_t unit)
{
    return roundDown(address + unit - 1, unit);
}

bool pageIsZero(const unsigned char *page, std::size_t pageSize)
{
    // A page of text fails at its first word; only zero pages are read whole.
    static const std::array<unsigned char, 4096> zeros{};
    for (std::size_t at = 0; at < pageSize; at += zeros.size())
        if (std::memcmp(page + at, zeros.data(), zeros.size()) != 0)
            return false;
    return true;
}

// Gives back each run of whole pages of the block that hold only zeros.
std::size_t releaseZeroPages(const Block &block)
{
    const std::uintptr_t pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block.start);
    const std::uintptr_t first = roundUp(start, pageSize);
    const std::uintptr_t end = roundDown(start + block.size, pageSize);
    std::size_t released = 0;
    std::uintptr_t run = first;
    const auto giveBack = [&](std::uintptr_t runEnd) {
        if (runEnd > run && ::madvise(reinterpret_cast<void *>(run), runEnd - run, MADV_DONTNEED) == 0)
            released += runEnd - run;
    };
    for (std::uintptr_t page = first; page < end; page += pageSize) {
        if (!pageIsZero(reinterpret_cast<const unsigned char *>(page), pageSize)) {
            giveBack(page);
            run = page + pageSize;
        }
    }
    giveBack(end);
    return released;
}

} // namespace

void adviseHugePages(void *block, std::size_t size)
{
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = roundUp(start, kHugePage);
    const std::uintptr_t end = roundDown(start + size, kHugePage);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}

ZeroPageRelease::ZeroPageRelease()
{
    std::lock_guard<std::mutex> hold(g_watch.lock);
    if (g_watching)
        return;
    m_watching = true;
    g_watch.owner = std::this_thread::get_id();
    g_watch.blocks.fill({});
    g_watching = true;
}

ZeroPageRelease::~ZeroPageRelease()
{
    if (!m_watching)
        return;
    release();
    std::lock_guard<std::mutex> hold(g_watch.lock);
    g_watching = false;
    g_watch.blocks.fill({});
    g_noted = 0;
}

std::size_t ZeroPageRelease::release()
{
    if (!m_watching)
        return 0;
    // Held throughout, so that no noted block is freed while it is looked at.
    std::lock_guard<std::mutex> hold(g_watch.lock);
    std::size_t released = 0;
    for (Block &block : g_watch.blocks) {
        if (block.start)
            released += releaseZeroPages(block);
        block = {};
    }
    g_noted = 0;
    return released;
}

void allocated(void *block, std::size_t size)
{
    if (size < kLargeBlock)
        return;
    adviseHugePages(block, size);
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> hold(g_watch.lock);
    if (g_watch.owner != std::this_thread::get_id())
        return;
    for (Block &slot : g_watch.blocks) {
        if (!slot.start) {
            slot = {block, size};
            ++g_noted;
            return;
        }
    }
}

void freed(void *block)
{
    if (g_noted.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> hold(g_watch.lock);
    for (Block &slot : g_watch.blocks)
        if (slot.start == block)
            slot = {};
}

} // namespace largeblocks
