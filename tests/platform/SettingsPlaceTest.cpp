/*
 * Checks where settings, editor files and add-ins go. A writable program folder without the
 * installed mark keeps them local, while the mark, or a program folder the user cannot write,
 * sends them all to the per-user folder under XDG_CONFIG_HOME. Each test gets its program folder
 * from testenv::freshFolder, so the cases share only the user folder, which the installed case
 * deletes first.
 */
#include "SettingsPlace.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The per-user folder the tests expect settingsplace to choose, ending in a slash.
QString userFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vesk/");
}

// A program folder as the install rules leave it: holding the mark.
QString installedFolder()
{
    const QString folder = testenv::freshFolder(QStringLiteral("usr-lib-vesk"));
    testenv::writeFile(folder + u'/' + settingsplace::installedMarkName(), "installed\n");
    return folder;
}

} // namespace

TEST(SettingsPlaceTest, APortableFolderKeepsTheFilesBesideTheProgramsAndTheEditorInItsWorkingFolder)
{
    const QString programs = testenv::freshFolder(QStringLiteral("bin"));
    const QString working = testenv::freshFolder(QStringLiteral("project"));
    EXPECT_FALSE(settingsplace::isInstalled(programs));
    EXPECT_EQ(settingsplace::editorFolder(programs, working), working + u'/');
    EXPECT_EQ(settingsplace::addInFolder(programs), programs + u'/');
    // A path that already ends in a slash does not get a second one.
    EXPECT_EQ(settingsplace::addInFolder(programs + u'/'), programs + u'/');
}

TEST(SettingsPlaceTest, AnInstalledFolderSendsAllThreeToTheUsersFolderWhateverTheWorkingFolder)
{
    // Removed first, so the checks below see the folder the calls make themselves, and its mode.
    QDir(userFolder()).removeRecursively();
    const QString programs = installedFolder();
    EXPECT_TRUE(settingsplace::isInstalled(programs));
    EXPECT_EQ(settingsplace::userFolder(), userFolder());
    EXPECT_EQ(settingsplace::editorFolder(programs, QDir::homePath()), userFolder());
    EXPECT_EQ(settingsplace::editorFolder(programs, testenv::freshFolder(QStringLiteral("project"))), userFolder());
    EXPECT_EQ(settingsplace::addInFolder(programs), userFolder());
    // Made for the first write, for the user's eyes only.
    EXPECT_TRUE(QFileInfo(userFolder()).isDir());
    EXPECT_EQ(testenv::modeOf(userFolder()), 0700u);
}

TEST(SettingsPlaceTest, AProgramFolderThatCannotBeWrittenCountsAsInstalled)
{
    const QString programs = testenv::freshFolder(QStringLiteral("read-only"));
    QFile::setPermissions(programs, QFile::ReadOwner | QFile::ExeOwner);
    // Asks the system instead of trusting the permissions just set, since root can write the
    // folder anyway.
    const bool writable = ::access(QFile::encodeName(programs).constData(), W_OK) == 0;
    if (writable) {
        // Write permission comes back before skipping, as at the end of the test, so the folder is
        // not left read-only.
        QFile::setPermissions(programs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user writes read-only folders (root)";
    }
    EXPECT_TRUE(settingsplace::isInstalled(programs));
    EXPECT_EQ(settingsplace::addInFolder(programs), userFolder());
    QFile::setPermissions(programs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
