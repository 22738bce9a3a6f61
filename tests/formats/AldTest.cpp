/*
 * Round-trips ALD archives: members spread over three volume files are written one volume at a
 * time from a single links table. They are then read back from each volume alone, and as the whole
 * set found through any one volume's name. The letter before the extension names a volume, and a
 * member too large for the format is refused from its size before its bytes are read.
 */
#include "Ald.h"
#include "Codec.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sys/mman.h>

namespace {

using namespace engine;

// Seeded with the count, so each length gives the same bytes on every run.
std::vector<uint8_t> someBytes(size_t count)
{
    std::mt19937 random(static_cast<unsigned>(count));
    std::vector<uint8_t> bytes(count);
    for (uint8_t &b : bytes)
        b = uint8_t(random());
    return bytes;
}

std::string cp932Of(const QString &text)
{
    return cp932::encode(text).toStdString();
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(AldFormat, ASetWrittenVolumeByVolumeIsReadBackFromEachOfItsFiles)
{
    struct Written
    {
        uint32_t link;
        int volume;
        std::string name;
        int64_t modified;
        std::vector<uint8_t> data;
    };
    // Three volumes taking turns, link 3 free.
    const Written written[] = {
        {1, 1, "a.txt", 850953600, someBytes(7)},
        {2, 2, cp932Of(QStringLiteral("背景１.pms")), 1600000000, someBytes(700)},
        {4, 3, "empty.dat", 0, {}},
        {5, 1, std::string(40, 'n') + ".txt", -86400, someBytes(256)},
        {6, 2, "LAST", 4102444800, someBytes(70000)},
    };
    // There is one slot per link number, at index link − 1. The slot for link 3 stays empty, and
    // every listing below skips it.
    ald::Links links(6);
    for (const Written &w : written)
        links[w.link - 1] = ald::MemberToWrite{w.volume, w.name, w.modified, {w.data.data(), w.data.size()}};

    const std::string first =
        QFile::encodeName(testenv::freshFolder(QStringLiteral("ald")) + QStringLiteral("/画像_GA.ALD")).toStdString();
    for (int volume = 1; volume <= 3; ++volume)
        writeFile(ald::volumeName(first, volume), ald::volumeFile(links, volume));

    for (int volume = 1; volume <= 3; ++volume) {
        SCOPED_TRACE(volume);
        const std::string path = ald::volumeName(first, volume);
        const ald::Volume alone = ald::readVolume(ald::FileSource(path), volume);
        EXPECT_EQ(alone.id, volume);
        // Every volume records the volumes of the whole set as a bit mask, bit n for volume n, so
        // volumes 1 to 3 give 0b1110.
        EXPECT_EQ(alone.usedVolumes, 0b1110u);
        std::vector<uint32_t> own, read;
        for (const Written &w : written)
            if (w.volume == volume)
                own.push_back(w.link);
        for (const ald::Member &m : alone.members)
            read.push_back(m.link);
        // A volume read alone lists only its own members, in link order.
        EXPECT_EQ(read, own);

        // From any one volume's path the whole set is found, all five members in link order, and
        // each member's bytes are read through that same path.
        const std::vector<ald::Member> set = ald::listSet(path);
        ASSERT_EQ(set.size(), std::size(written));
        for (size_t i = 0; i < set.size(); ++i) {
            const Written &w = written[i];
            EXPECT_EQ(set[i].link, w.link);
            EXPECT_EQ(set[i].name, w.name);
            // Times come back exactly, even for a negative value and for one beyond what 32 bits
            // of seconds hold.
            EXPECT_EQ(ald::unixSeconds(set[i].fileTime), w.modified);
            EXPECT_EQ(ald::readMember(path, 0, w.link), w.data) << w.link;
        }
    }
}

// The volume is the letter before the extension, with A as 1 and B as 2 in either case, and the
// third volume's name swaps that letter for C in the same case. Without an extension the last
// letter counts, and only the last extension is stripped. Nothing before the extension gives
// volume 0 and no third name.
TEST(AldFormat, TheLetterBeforeTheExtensionNamesTheVolume)
{
    struct Case
    {
        const char *path;
        int volume;
        const char *third; // volume 3 of its set
    } cases[] = {
        {"CG_GA.ALD", 1, "CG_GC.ALD"},
        {"game/cg_gb.ald", 2, "game/cg_gc.ald"},
        {"画像_GA.ALD", 1, "画像_GC.ALD"},
        {"old.v/SETA", 1, "old.v/SETC"},
        {"a.b.ALD", 2, "a.c.ALD"},
        {"x/A.", 1, "x/C."},
        {"x/.ald", 0, ""},
        {"x/", 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ald::volumeOfName(c.path), c.volume) << c.path;
        EXPECT_EQ(ald::volumeName(c.path, 3), c.third) << c.path;
    }
}

TEST(AldFormat, AVolumePastTheSectorNumbersIsRefusedFromItsSizeAlone)
{
    // Address space that faults when read: the writer must refuse before it
    // touches the data.
    const size_t size = size_t(4) << 30;
    // PROT_NONE with MAP_NORESERVE reserves 4 GiB of addresses without memory behind them.
    void *unreadable = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(unreadable, MAP_FAILED);
    const ald::Links links = {ald::MemberToWrite{1, "big", 0, {static_cast<const uint8_t *>(unreadable), size}},
                              ald::MemberToWrite{2, "small", 0, {}}};
    EXPECT_THROW(ald::volumeFile(links, 1), BeyondFormat);
    // The other volume of the set is written still.
    const std::vector<uint8_t> other = ald::volumeFile(links, 2);
    EXPECT_EQ(ald::readVolume(ald::MemorySource({other.data(), other.size()}), 2).members.size(), 1u);
    ::munmap(unreadable, size);
}

} // namespace
