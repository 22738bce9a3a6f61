#include "LargeBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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
// A release keeps its blocks before it sets this back to 0, so a free that
// reads 0 here and then looks at the kept slots finds a block just kept.
std::atomic<int> g_noted{0};

// The blocks of all KeptBlocks. Their starts are looked at without the lock
// by every free; a slot changes only under it.
struct KeptSlot
{
    std::atomic<void *> start{nullptr};
    std::size_t size = 0;
    const KeptBlocks *owner = nullptr;
};
std::array<KeptSlot, 16> g_kept;

void keep(const KeptBlocks *owner, const Block &block)
{
    for (KeptSlot &slot : g_kept) {
        if (!slot.start.load(std::memory_order_relaxed)) {
            slot.size = block.size;
            slot.owner = owner;
            slot.start.store(block.start);
            return;
        }
    }
}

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

// Gives back each run of whole pages of the block that are in memory and
// hold only zeros. A page not in memory is not read (reading it would only
// bring it in) nor given back: it may be in swap, with bytes of its own.
std::size_t giveBackZeroPages(const Block &block)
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
    // Which pages are in memory, a stretch at a time: nothing may be
    // allocated here, as the caller holds the lock that frees take.
    std::array<unsigned char, 4096> inMemory;
    for (std::uintptr_t stretch = first; stretch < end; stretch += inMemory.size() * pageSize) {
        const std::size_t pages = std::min<std::size_t>(inMemory.size(), (end - stretch) / pageSize);
        if (::mincore(reinterpret_cast<void *>(stretch), pages * pageSize, inMemory.data()) != 0)
            inMemory.fill(1);
        for (std::size_t i = 0; i < pages; ++i) {
            const std::uintptr_t page = stretch + i * pageSize;
            if (!(inMemory[i] & 1) || !pageIsZero(reinterpret_cast<const unsigned char *>(page), pageSize)) {
                giveBack(page);
                run = page + pageSize;
            }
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

ZeroPageRelease::ZeroPageRelease(KeptBlocks *keep)
    : m_keep(keep)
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
        if (block.start) {
            released += giveBackZeroPages(block);
            if (m_keep)
                keep(m_keep, block);
        }
        block = {};
    }
    g_noted = 0;
    return released;
}

KeptBlocks::~KeptBlocks()
{
    std::lock_guard<std::mutex> hold(g_watch.lock);
    for (KeptSlot &slot : g_kept)
        if (slot.owner == this)
            slot.start.store(nullptr, std::memory_order_relaxed);
}

std::size_t KeptBlocks::releaseZeroPages()
{
    std::lock_guard<std::mutex> hold(g_watch.lock);
    std::size_t released = 0;
    for (KeptSlot &slot : g_kept)
        if (void *start = slot.start.load(std::memory_order_relaxed); start && slot.owner == this)
            released += giveBackZeroPages({start, slot.size});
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
    // The noted count first: while blocks are noted, a release may be
    // looking at this one or about to keep it, so the lock is waited for and
    // both lists are cleared under it. Once none are, a block kept by the
    // last release is already in the kept slots.
    if (g_noted.load() == 0) {
        const bool kept = std::any_of(g_kept.begin(), g_kept.end(),
                                      [block](const KeptSlot &slot) { return slot.start.load() == block; });
        if (!kept)
            return;
    }
    std::lock_guard<std::mutex> hold(g_watch.lock);
    for (KeptSlot &slot : g_kept)
        if (slot.start.load() == block)
            slot.start.store(nullptr);
    for (Block &slot : g_watch.blocks)
        if (slot.start == block)
            slot = {};
}

} // namespace largeblocks
