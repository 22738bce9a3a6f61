/*
 * Exercises the ald archive plugin through SpiModule: its info strings, how it lists members by
 * link number, and how it extracts them to memory or into a folder. It also checks which inputs it
 * refuses and how it strips folders from stored member names. Samples come from
 * samples::expectedAld or are built with engine::ald::volumeFile. writeSample puts them on disk,
 * and some are first damaged by overwriting bytes at fixed offsets.
 */
#include "Ald.h"
#include "Codec.h"
#include "EngineSamples.h"
#include "SpiModule.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString writeSample(const QString &name, const QByteArray &bytes)
{
    const QString path = testenv::freshFolder(QStringLiteral("ald")) + u'/' + name;
    testenv::writeFile(path, bytes);
    return path;
}

TEST(AldPlugin, SaysItIsAnArchivePluginForAldFiles)
{
    const SpiModule ald("ald");
    EXPECT_TRUE(ald.info(0).contains("AM"));
    EXPECT_EQ(ald.info(2), "*.ald");
    EXPECT_FALSE(ald.info(3).isEmpty());
    EXPECT_EQ(ald.info(4), "");
    // The plugin offers no picture entry point, so looking up GetPicture gives null.
    EXPECT_EQ(ald.entry<SpiGetPicture>("GetPicture"), nullptr);
}

TEST(AldPlugin, ListsMembersByLinkNumberAndExtractsThem)
{
    const SpiModule ald("ald");
    const QString path = writeSample(QStringLiteral("expected.ald"), samples::expectedAld());
    ASSERT_TRUE(ald.supportsFile(path));

    const SpiModule::Listing listing = ald.archive(path);
    ASSERT_EQ(listing.result, SPI_SUCCESS);
    ASSERT_EQ(listing.members.size(), 2u);
    // Members come in link order, 1 then 3. Link 2 has no member, which the failing GetFile call
    // below relies on.
    struct Expected
    {
        uint32_t link;
        const char *name, *data;
    } expected[] = {{1, "a.txt", "content"}, {3, "very_long_file_name.txt", "ok"}};
    for (size_t i = 0; i < 2; ++i) {
        const SpiFileInfo &m = listing.members[i];
        EXPECT_EQ(m.position, expected[i].link);
        // The listed path holds the link number as decimal text, for example "3" for the second
        // member.
        EXPECT_STREQ(m.path, QByteArray::number(expected[i].link).constData());
        EXPECT_STREQ(m.filename, expected[i].name);
        // The size is the stored data length: 7 for "content" and 2 for "ok".
        EXPECT_EQ(m.filesize, qstrlen(expected[i].data));
        EXPECT_EQ(m.timestamp, samples::kExpectedAldTime);
        int result = -1;
        EXPECT_EQ(ald.file(path, m, &result), expected[i].data);
        EXPECT_EQ(result, SPI_SUCCESS);
    }

    // Without the memory flag the member lands in the folder under its name.
    const QString folder = testenv::freshFolder(QStringLiteral("out"));
    const auto getFile = ald.entry<SpiGetFile>("GetFile");
    QByteArray dest = QFile::encodeName(folder);
    // With flag 0, dest is a folder path, and the member with link 3 is written there under its
    // listed name.
    EXPECT_EQ(getFile(QFile::encodeName(path).constData(), 3, dest.data(), 0, nullptr, 0), SPI_SUCCESS);
    EXPECT_EQ(testenv::readFile(folder + QStringLiteral("/very_long_file_name.txt")), "ok");
    // A link number with no member.
    void *block = nullptr;
    // With SPI_OUTPUT_MEMORY, the third argument instead receives the address of a memory block.
    // When the call fails, that address must stay null.
    EXPECT_NE(getFile(QFile::encodeName(path).constData(), 2, reinterpret_cast<char *>(&block),
                      SPI_OUTPUT_MEMORY, nullptr, 0),
              SPI_SUCCESS);
    EXPECT_EQ(block, nullptr);
}

TEST(AldPlugin, AcceptsOnlyWholeAldFilesThroughTheDescriptor)
{
    const SpiModule ald("ald");
    const QByteArray sample = samples::expectedAld();
    // Even the intact sample is refused when offered as bytes, although supportsFile accepts it
    // from disk in the test above.
    EXPECT_FALSE(ald.supportsBytes("expected.ald", sample));
    // The first 1024 bytes stop just before the footer, which starts at 0x400.
    EXPECT_FALSE(ald.supportsFile(writeSample(QStringLiteral("cut.ald"), sample.left(1024))));
    EXPECT_FALSE(ald.supportsFile(writeSample(QStringLiteral("text.ald"), QByteArray(1040, 'x'))));
    EXPECT_FALSE(ald.supportsFile(writeSample(QStringLiteral("zero.ald"), QByteArray(1040, '\0'))));
}

TEST(AldPlugin, BrokenArchivesGiveTheErrorReturn)
{
    const SpiModule ald("ald");
    const QByteArray good = samples::expectedAld();
    // Copies the good sample and overwrites it at offset at with the bytes spelled in hex, so the
    // file keeps its size.
    const auto with = [&](int at, const char *hex) {
        QByteArray b = good;
        const QByteArray bytes = QByteArray::fromHex(hex);
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const QByteArray broken[] = {
        good.left(1024),             // no footer
        good + QByteArray(256, '\0'), // footer not at the end
        with(0x400, "4e4c0200"),     // signature
        with(0x409, "0300"),         // count does not match the link table
        with(0x003, "ffffff"),       // link table end past the file
        with(0x000, "000000"),       // link table at sector 0
        with(0x101, "0000"),         // pointer index 0
        with(0x101, "ff00"),         // pointer index past the pointer table
        with(0x200, "ffffff7f"),     // header size past the file
        with(0x204, "00100000"),     // data size past the file
        with(0x200, "10000000"),     // header size without room for a name
        with(0x210, "6161616161616161616161616161616161616161"), // name without its NUL
    };
    for (const QByteArray &bytes : broken) {
        const SpiModule::Listing listing = ald.archive(writeSample(QStringLiteral("broken.ald"), bytes));
        // The file size is streamed so that a failing case can be told apart from the others.
        EXPECT_NE(listing.result, SPI_SUCCESS) << bytes.size();
        EXPECT_TRUE(listing.members.empty());
    }
    // Every seventh prefix, from the empty one upwards, must fail too. None of them is the whole
    // archive.
    for (int size = 0; size < good.size(); size += 7)
        EXPECT_NE(ald.archive(writeSample(QStringLiteral("cut.ald"), good.left(size))).result, SPI_SUCCESS);
    // A path that cannot be opened also gives an error result.
    EXPECT_NE(ald.archive(QStringLiteral("/nonexistent/x.ald")).result, SPI_SUCCESS);
}

TEST(AldPlugin, AWrongFooterVolumeIsMendedByTheVolumeLetterOfTheName)
{
    const SpiModule ald("ald");
    QByteArray bytes = samples::expectedAld();
    // Offset 0x408 is the footer's volume byte, and 5 is a number that neither file name below
    // gives.
    bytes[0x408] = 5;
    // The name "copyA" ends in A, which names volume 1, so the listing still finds both members.
    EXPECT_EQ(ald.archive(writeSample(QStringLiteral("copyA.ald"), bytes)).members.size(), 2u);
    // "expected.ald" names volume 4 (its letter d), which holds nothing.
    EXPECT_NE(ald.archive(writeSample(QStringLiteral("expected.ald"), bytes)).result, SPI_SUCCESS);
}

TEST(AldPlugin, MembersAreNamedWithoutTheFoldersInFrontOfThem)
{
    const SpiModule ald("ald");
    const uint8_t data[] = {'x'};
    const struct
    {
        QString stored, listed;
    } cases[] = {
        {"..\\..\\victim\\VICTIM.png", "VICTIM.png"},
        {"../up/a.png", "a.png"},
        {"/abs/b.png", "b.png"},
        {"表.png", "表.png"}, // its second byte is that of "\", and no separator
        {"絵\\表.png", "表.png"},
        {"plain.png", "plain.png"},
    };
    // Each case becomes one member whose name is stored as CP932 bytes. This puts both "\"
    // separators and a backslash byte inside a double-byte character into play.
    engine::ald::Links links;
    for (const auto &c : cases) {
        const QByteArray name = cp932::encode(c.stored);
        links.push_back(engine::ald::MemberToWrite{1, name.toStdString(), 0, {data, sizeof data}});
    }
    const std::vector<uint8_t> volume = engine::ald::volumeFile(links, 1);
    // The name ends in A, which, as in the footer test above, names volume 1.
    const QString path = writeSample(QStringLiteral("climb_GA.ald"),
                                     QByteArray(reinterpret_cast<const char *>(volume.data()), qsizetype(volume.size())));
    const SpiModule::Listing listing = ald.archive(path);
    ASSERT_EQ(listing.members.size(), std::size(cases));
    // A listed name keeps only what follows the last separator. The "\" byte that is half of 表
    // does not count as a separator.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cp932::decode(listing.members[i].filename), cases[i].listed);

    // Taken out into a folder, the member lands there under that name.
    const QString folder = testenv::freshFolder(QStringLiteral("out")) + QStringLiteral("/inner");
    QDir().mkpath(folder);
    QByteArray dest = QFile::encodeName(folder);
    const auto getFile = ald.entry<SpiGetFile>("GetFile");
    // Link 1 is the member stored as ..\..\victim\VICTIM.png, and afterwards the inner folder must
    // hold only VICTIM.png.
    EXPECT_EQ(getFile(QFile::encodeName(path).constData(), 1, dest.data(), 0, nullptr, 0), SPI_SUCCESS);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"VICTIM.png"});
}

} // namespace
