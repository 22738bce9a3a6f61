#include "LargeBlocks.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

const std::size_t kPage = std::size_t(::sysconf(_SC_PAGESIZE));

// Which pages of the block are in memory.
std::vector<bool> residentPages(const char *block, std::size_t size)
{
    const auto start = reinterpret_cast<std::uintptr_t>(block) & ~(kPage - 1);
    const std::size_t length = reinterpret_cast<std::uintptr_t>(block) + size - start;
    std::vector<unsigned char> flags((length + kPage - 1) / kPage);
    if (::mincore(reinterpret_cast<void *>(start), length, flags.data()) != 0)
        return {};
    std::vector<bool> resident;
    for (unsigned char flag : flags)
        resident.push_back(flag & 1);
    return resident;
}

std::size_t count(const std::vector<bool> &pages)
{
    return std::size_t(std::count(pages.begin(), pages.end(), true));
}

} // namespace

TEST(LargeBlocks, ZeroPagesOfBlocksAllocatedMeanwhileAreGivenBackAndStillReadAsZero)
{
    constexpr std::size_t kSize = 16 << 20;
    largeblocks::ZeroPageRelease release;
    std::unique_ptr<char[]> styles(new char[kSize]());
    std::unique_ptr<char[]> text(new char[kSize]());
    // The text is written all over but for a stretch of zeros; a stray
    // byte sits in the styles.
    for (std::size_t at = 0; at < kSize; ++at)
        text[at] = char('a' + at % 26);
    std::fill(text.get() + 4 * kPage, text.get() + 12 * kPage, '\0');
    styles[kSize / 2] = 7;
    const std::size_t pages = kSize / kPage;
    ASSERT_GE(count(residentPages(styles.get(), kSize)), pages - 1);

    const std::size_t released = release.release();

    EXPECT_LE(count(residentPages(styles.get(), kSize)), 3u);
    EXPECT_GE(count(residentPages(text.get(), kSize)), pages - 8);
    EXPECT_GE(released, kSize - 4 * kPage);
    for (std::size_t at = 0; at < kSize; ++at)
        ASSERT_EQ(styles[at], at == kSize / 2 ? 7 : 0) << at;
    for (std::size_t at = 0; at < kSize; ++at)
        ASSERT_EQ(text[at], at >= 4 * kPage && at < 12 * kPage ? '\0' : char('a' + at % 26)) << at;
}

TEST(LargeBlocks, OnlyBlocksOfTheWatchingThreadThatStillLiveAreLookedAt)
{
    constexpr std::size_t kSize = 8 << 20;
    std::unique_ptr<char[]> before(new char[kSize]());
    std::unique_ptr<char[]> otherThreads;
    std::unique_ptr<char[]> nested;
    {
        largeblocks::ZeroPageRelease release;
        std::unique_ptr<char[]> small(new char[kPage * 4]());
        std::unique_ptr<char[]> freed(new char[kSize]());
        freed.reset();
        std::thread([&] { otherThreads.reset(new char[kSize]()); }).join();
        {
            // Made while another watches, so it does nothing itself.
            largeblocks::ZeroPageRelease inner;
            nested.reset(new char[kSize]());
            EXPECT_EQ(inner.release(), 0u);
        }
        EXPECT_GE(count(residentPages(nested.get(), kSize)), kSize / kPage);
        EXPECT_GE(release.release(), kSize - 2 * kPage);
    }
    EXPECT_LE(count(residentPages(nested.get(), kSize)), 2u);
    EXPECT_GE(count(residentPages(before.get(), kSize)), kSize / kPage - 1);
    EXPECT_GE(count(residentPages(otherThreads.get(), kSize)), kSize / kPage - 1);
}

TEST(LargeBlocks, KeptBlocksGiveBackTheirZeroPagesAgainUntilFreed)
{
    constexpr std::size_t kSize = 8 << 20;
    largeblocks::KeptBlocks kept;
    std::unique_ptr<char[]> block;
    {
        largeblocks::ZeroPageRelease release(&kept);
        block.reset(new char[kSize]());
    }
    EXPECT_LE(count(residentPages(block.get(), kSize)), 2u);

    // Zeros written, as moving zeros about does, take memory again.
    std::fill(block.get(), block.get() + kSize, '\0');
    block[kSize / 4] = 1;
    ASSERT_GE(count(residentPages(block.get(), kSize)), kSize / kPage - 1);
    EXPECT_GE(kept.releaseZeroPages(), kSize - 3 * kPage);
    EXPECT_LE(count(residentPages(block.get(), kSize)), 3u);
    for (std::size_t at = 0; at < kSize; ++at)
        ASSERT_EQ(block[at], at == kSize / 4 ? 1 : 0) << at;

    block.reset();
    EXPECT_EQ(kept.releaseZeroPages(), 0u);
}

TEST(LargeBlocks, BlocksFreedOnAnotherThreadWhileTheyAreReleasedAreNeverTouchedAgain)
{
    // The watching thread releases while another thread frees the block it
    // noted. Were the freed block kept all the same, giving back the kept
    // blocks' zero pages would read memory that is no longer there (a
    // crash), or give back pages of a block that came at its address since
    // (lost bytes).
    constexpr std::size_t kSize = std::size_t(8) << 20;
    largeblocks::KeptBlocks kept;
    for (int round = 0; round < 200; ++round) {
        {
            largeblocks::ZeroPageRelease release(&kept);
            char *noted = new char[kSize]();
            std::thread freeing([noted] { delete[] noted; });
            release.release();
            freeing.join();
        }
        kept.releaseZeroPages();
        std::unique_ptr<char[]> next(new char[kSize]());
        std::thread writing([&next] { std::fill_n(next.get(), kSize, char(1)); });
        kept.releaseZeroPages();
        writing.join();
        ASSERT_TRUE(std::all_of(next.get(), next.get() + kSize, [](char c) { return c == 1; })) << "round " << round;
    }
}
