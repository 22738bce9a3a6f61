/*
 * Tests the folders path helpers on text, and findIgnoringCase on a real folder. The helpers cover
 * separator handling, the root test, splitting a path into folder, name and extension, changing
 * the extension, and finding a file name without regard to letter case. Many cases put 表 in paths
 * because its second byte in code page 932 is 0x5C, the ASCII backslash, so splitting by bytes
 * would go wrong.
 */
#include "Folders.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(Folders, FolderTextEndsInExactlyOneSeparator)
{
    // Runs of separators collapse to one, "//" becomes the root "/", and empty text stays empty
    // with no separator added.
    const QString cases[][2] = {
        {"/home/a", "/home/a/"},
        {"/home/a/", "/home/a/"},
        {"/home/a//", "/home/a/"},
        {"/home/表", "/home/表/"},
        {"/", "/"},
        {"//", "/"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(folders::withSeparator(c[0]), c[1]) << c[0].toStdString();
    EXPECT_TRUE(folders::isRoot("/"));
    EXPECT_FALSE(folders::isRoot("/home/"));
    // Empty text is not the root.
    EXPECT_FALSE(folders::isRoot(""));
}

TEST(Folders, PartsOfAPathTakeADoubleByteCharacterAsOne)
{
    // 表 is 0x95 0x5C in code page 932: its second byte must not split the name.
    struct Case
    {
        QString path, folder, name, extension;
    } cases[] = {
        {"/home/表/x表.adv", "/home/表/", "x表.adv", ".adv"},
        {"/home/a.b/表", "/home/a.b/", "表", ""},
        {"表.hed", "", "表.hed", ".hed"},
        {"/home/a/", "/home/a/", "", ""},
        {"/a/b.tar.gz", "/a/", "b.tar.gz", ".gz"},
    };
    // The extension comes only from the file name: the dot in the folder a.b gives none, b.tar.gz
    // gives only ".gz", and a path ending in a separator has an empty name and an empty extension.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(folders::folderOf(c.path), c.folder);
        EXPECT_EQ(folders::fileNameOf(c.path), c.name);
        EXPECT_EQ(folders::extensionOf(c.path), c.extension);
    }
}

TEST(Folders, ChangeExtensionReplacesOrAppends)
{
    EXPECT_EQ(folders::changeExtension("/src/表.adv", ".sco"), "/src/表.sco");
    // The dot in src.d belongs to a folder, so ".sco" is appended. In the next line an empty
    // extension removes only the last one, leaving b.c.
    EXPECT_EQ(folders::changeExtension("/src.d/main", ".sco"), "/src.d/main.sco");
    EXPECT_EQ(folders::changeExtension("/a/b.c.adv", ""), "/a/b.c");
}

TEST(Folders, AFileIsFoundWithoutRegardToLetterCaseTheExactNameFirst)
{
    const QString folder = testenv::freshFolder("case") + '/';
    // b.mid and B.mid both exist, so a lookup must prefer the exact spelling over a match that
    // ignores case.
    for (const char *name : {"Tone.WAV", "[a].mid", "b.mid", "B.mid"})
        testenv::writeFile(folder + name, "x");
    // "[A].MID" finds "[a].mid" even though the brackets would form a character class in a
    // wildcard pattern. A name that matches nothing comes back as given, joined to the folder.
    const QString cases[][2] = {
        {"tone.wav", "Tone.WAV"},
        {"[A].MID", "[a].mid"}, // no pattern is made of the name
        {"B.mid", "B.mid"},
        {"b.mid", "b.mid"},
        {"missing.mid", "missing.mid"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(folders::findIgnoringCase(folder, c[0]), folder + c[1]) << c[0].toStdString();
}

} // namespace
