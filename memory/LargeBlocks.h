#pragma once

#include <cstddef>

// Blocks of memory of many megabytes, as the text of a large document takes.
//
// On Linux most of the time spent filling a fresh block goes to page faults,
// one for every 4 KiB. The operator new of LargeBlockAllocator.cpp (linked
// into the programs that hold large documents) asks for 2 MiB pages for its
// large blocks and reports them here, so that a block that stays all zero can
// be given back while it is still in use.
namespace largeblocks {

// The size from which a block counts as large.
inline constexpr std::size_t kLargeBlock = std::size_t(4) << 20;

// Asks the system to back the block with 2 MiB pages as it is first written.
// Only the whole 2 MiB pages inside the block are asked for; nothing happens
// to a block smaller than two of them.
void adviseHugePages(void *block, std::size_t size);

class KeptBlocks;

// While one lives, the large blocks that operator new allocates on its thread
// are noted (a few at most); release(), or its end, gives the pages of those
// still allocated that hold only zero bytes back to the system. Such a page
// still reads as zeros and takes memory again only when something is written
// to it. Only the thread's own blocks are noted, and no other thread may write
// to them while release() runs. One watches at a time: one made while
// another lives does nothing, so they may nest. Given a KeptBlocks, it hands
// the blocks it noted on to it at its end.
class ZeroPageRelease
{
public:
    explicit ZeroPageRelease(KeptBlocks *keep = nullptr);
    ~ZeroPageRelease();
    ZeroPageRelease(const ZeroPageRelease &) = delete;
    ZeroPageRelease &operator=(const ZeroPageRelease &) = delete;

    // Returns the bytes given back.
    std::size_t release();

private:
    bool m_watching = false;
    KeptBlocks *m_keep;
};

// Large blocks kept while they live (a few at most), so that their zero pages
// can be given back again later: moving data about in a block, as a text
// widget does with its text and styles when an edit is made far from the
// last one, writes the zeros it moves. Used from one thread.
class KeptBlocks
{
public:
    KeptBlocks() = default;
    ~KeptBlocks();
    KeptBlocks(const KeptBlocks &) = delete;
    KeptBlocks &operator=(const KeptBlocks &) = delete;

    // Returns the bytes given back.
    std::size_t releaseZeroPages();
};

// Called by the allocator for every block it hands out and takes back.
void allocated(void *block, std::size_t size);
void freed(void *block);

} // namespace largeblocks
