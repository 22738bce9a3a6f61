/*
 * Tests the file helpers: read-only detection and clearing on POSIX mode bits, the per-user
 * private folders under XDG_DATA_HOME, the short-name pass-through and a replacing byte copy. Each
 * test works in a folder from testenv::freshFolder and checks results through testenv::modeOf,
 * testenv::readFile and QFileInfo.
 */
#include "Error.h"
#include "FileAttributes.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(FileAttributesTest, ClearReadOnlyAddsOwnerWriteAndKeepsTheRest)
{
    const QString folder = testenv::freshFolder("attributes 表示");
    // Each row is a starting mode, whether that mode counts as read-only, and the mode expected
    // after clearing. Only the owner write bit 0200 is added, so 0470 becomes 0670 and the sticky
    // bit in 01544 survives as 01744. The 0470 row is still read-only although the group may
    // write, so only the owner's bit decides. The 0644 and 0200 rows already have owner write and
    // must come out unchanged.
    const struct { mode_t before; bool readOnly; mode_t after; } cases[] = {
        {0444, true, 0644},
        {0555, true, 0755},
        {0400, true, 0600},
        {0470, true, 0670},
        {01544, true, 01744},
        {0644, false, 0644},
        {0200, false, 0200},
    };
    for (const auto &c : cases) {
        // The octal mode goes into the file name, so 0444 gives "file 444.adv" and every row has
        // its own file.
        const QString path = folder + QStringLiteral("/file %1.adv").arg(c.before, 0, 8);
        testenv::writeFile(path, "text");
        // The mode is set after writing, because a 0444 file could not be written; encodeName
        // turns the non-ASCII folder name into the bytes chmod needs.
        chmod(QFile::encodeName(path).constData(), c.before);
        // std::oct makes a failure message show the starting mode in octal.
        EXPECT_EQ(files::isReadOnly(path), c.readOnly) << std::oct << c.before;
        files::clearReadOnly(path);
        EXPECT_EQ(testenv::modeOf(path), c.after) << std::oct << c.before;
        EXPECT_FALSE(files::isReadOnly(path));
    }
}

TEST(FileAttributesTest, MissingFileIsNotReadOnlyAndIsLeftAlone)
{
    const QString path = testenv::freshFolder("attributes") + "/missing.adv";
    EXPECT_FALSE(files::isReadOnly(path));
    // Clearing a missing file must neither throw nor create the file.
    EXPECT_NO_THROW(files::clearReadOnly(path));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(FileAttributesTest, WindowsFolderAndTempDirArePrivateAndPerUser)
{
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + "/vesk/windows/";
    // The folder is removed first, so tempDir has to create both levels itself.
    QDir(expected).removeRecursively();

    const QString temp = files::tempDir();
    EXPECT_EQ(temp, expected + "Temp/Pixa/");
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_EQ(testenv::modeOf(temp), 0700u);
    EXPECT_EQ(testenv::modeOf(expected), 0700u);
    EXPECT_EQ(files::windowsFolder(), expected);

    // The second call must reuse the existing folder without emptying it.
    testenv::writeFile(temp + "kept.bmp", "x");
    EXPECT_EQ(files::tempDir(), temp) << "an existing folder is used as it is";
    EXPECT_TRUE(QFileInfo::exists(temp + "kept.bmp"));
}

TEST(FileAttributesTest, LongNameServesAsShortName)
{
    EXPECT_EQ(files::shortName("/home/a/長い名前の絵 1.bmp"), QStringLiteral("/home/a/長い名前の絵 1.bmp"));
}

TEST(FileAttributes, ACopyReplacesTheTargetByteForByteAndNeverItself)
{
    const QString folder = testenv::freshFolder("copy");
    // Byte i holds i*31 cut to a char, so the 300000 bytes run through every value and a copy that
    // stops early or alters a byte shows up.
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31);
    testenv::writeFile(folder + "/a.mid", bytes);
    testenv::writeFile(folder + "/b.mid", "old");
    files::copyReplacing(folder + "/a.mid", folder + "/b.mid");
    EXPECT_EQ(testenv::readFile(folder + "/b.mid"), bytes);
    // A copy onto itself must keep the whole content and leave no extra file.
    files::copyReplacing(folder + "/a.mid", folder + "/a.mid");
    EXPECT_EQ(testenv::readFile(folder + "/a.mid"), bytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"a.mid", "b.mid"}));
    // Each failing copy throws Error and leaves b.mid as it was.
    EXPECT_THROW(files::copyReplacing(folder + "/gone.mid", folder + "/c.mid"), Error);
    EXPECT_THROW(files::copyReplacing(folder + "/a.mid", folder + "/no/c.mid"), Error);
    EXPECT_EQ(testenv::readFile(folder + "/b.mid"), bytes);
}

} // namespace
