// The drive box, folder tree and hidden file list, on real folders.
#include "DriveBox.h"
#include "FileListBox.h"
#include "FolderBrowsing.h"
#include "FolderTree.h"
#include "Error.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each listed file is created in a fresh folder with the content "x".
QString folderWith(const QString &name, const QStringList &files)
{
    const QString folder = testenv::freshFolder(name);
    for (const QString &file : files)
        testenv::writeFile(folder + u'/' + file, "x");
    return folder;
}

} // namespace

TEST(FileList, MatchesPatternsWithoutRegardToCaseSortedWithoutRegardToCase)
{
    // ".hidden.mid", the folder "sub.mid" and "e.midi" must not match; the rest sort without
    // regard to case.
    const QString folder = folderWith("mixed", {"b.mid", "A.WAV", "c.mid", "D.Mid", ".hidden.mid",
                                                "notes.txt", "e.midi"});
    QDir(folder).mkdir("sub.mid");
    EXPECT_EQ(filelist::matchingNames(folder, "*.mid;*.wav"),
              QStringList({"A.WAV", "b.mid", "c.mid", "D.Mid"}));
    EXPECT_EQ(filelist::matchingNames(folder, "*.txt"), QStringList({"notes.txt"}));
}

TEST(FileList, AFolderThatCannotBeReadThrowsAndTheListKeepsWhatItHeld)
{
    const QString good = folderWith("good", {"a.mid"});
    FileListBox list;
    list.setMask("*.mid");
    list.setFolder(good);
    const QString missing = good + "/missing";
    try {
        // The failed change must throw an Error naming the missing folder and leave the old folder
        // and names in place.
        list.setFolder(missing);
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.text().contains(missing));
    }
    EXPECT_EQ(list.names(), QStringList({"a.mid"}));
    EXPECT_EQ(list.folder(), good);
}

TEST(FolderTree, ShowsTheChainAndTheSubfoldersAndBecomesTheWorkingFolder)
{
    const QString previous = QDir::currentPath();
    const QString folder = testenv::freshFolder("tree");
    for (const char *sub : {"b", "A", ".hidden", "c"})
        QDir(folder).mkdir(sub);
    FolderTree tree;
    int changed = 0;
    QObject::connect(&tree, &FolderTree::folderChanged, [&] { ++changed; });
    // The folder is given with a trailing slash but reported without it; the change also sets the
    // working folder and signals once.
    tree.setFolder(folder + "/");
    EXPECT_EQ(tree.folder(), folder);
    EXPECT_EQ(QDir::currentPath(), folder);
    ASSERT_EQ(changed, 1);
    const int depth = folder.count(u'/');
    // The rows are the root, one row for each part of the folder's chain (depth + 1 in all), then
    // its three visible subfolders. "/tmp/x/tree" has depth 3, so it gives 7 rows.
    ASSERT_EQ(tree.count(), depth + 1 + 3);
    EXPECT_EQ(tree.item(0)->text(), "/");
    // The folder's own row, the last row of the chain, is the current one.
    EXPECT_EQ(tree.currentRow(), depth);
    // Subfolders are sorted without regard to case, "A", "b", "c", and are trimmed because their
    // text is indented.
    EXPECT_EQ(tree.item(depth + 1)->text().trimmed(), "A");
    EXPECT_EQ(tree.item(depth + 3)->text().trimmed(), "c");

    // Activating a row of the chain goes up; the root is a folder like any other.
    emit tree.itemActivated(tree.item(0));
    EXPECT_EQ(tree.folder(), "/");
    EXPECT_EQ(QDir::currentPath(), "/");
    // The working folder is restored so that other tests are not affected.
    QDir::setCurrent(previous);
}

TEST(Drives, TheRootComesFirstThenHome)
{
    const QStringList roots = drives::roots();
    ASSERT_GE(roots.size(), 2);
    EXPECT_EQ(roots[0], "/");
    EXPECT_EQ(roots[1], QDir::homePath() + "/");
    // A path under home gets home as its root, not "/"; a path elsewhere gets "/".
    EXPECT_EQ(drives::rootOf(roots, QDir::homePath() + "/x"), QDir::homePath() + "/");
    EXPECT_EQ(drives::rootOf(roots, "/usr"), "/");
}

TEST(FolderBrowsing, ADriveChosenInTheBoxIsShownAndListed)
{
    const QString previous = QDir::currentPath();
    testenv::writeFile(QDir::homePath() + "/home.mid", "x");
    DriveBox box;
    FolderTree tree;
    FileListBox files;
    files.setMask("*.mid");
    // Once connected, the box, tree and list follow each other's changes.
    connectFolderBrowsing(&box, &tree, &files);
    tree.setFolder("/");
    EXPECT_EQ(box.drive(), "/");
    // Choosing home in the box moves both the tree and the file list there.
    emit box.driveChanged(QDir::homePath() + "/");
    EXPECT_EQ(tree.folder(), QDir::homePath());
    EXPECT_EQ(files.folder(), QDir::homePath());
    EXPECT_TRUE(files.names().contains("home.mid"));
    // The box is set to "/" first, so the expectation below can only hold if moving the tree
    // changes the box.
    box.showDriveOf("/");
    tree.setFolder(QDir::homePath() + "/");
    EXPECT_EQ(box.drive(), QDir::homePath() + "/");
    QDir::setCurrent(previous);
}
