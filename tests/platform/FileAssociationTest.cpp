/*
 * Tests the .adv file association built from three pieces: a MIME package and a desktop entry
 * under XDG_DATA_HOME, plus a default in mimeapps.list under XDG_CONFIG_HOME. The fixture removes
 * any association and the list before each test, then installs the fake tool as the editor in a
 * folder whose name holds characters that an Exec line must quote. The tests check the bytes
 * written, that other users' lines in mimeapps.list survive, a symlinked or installed editor,
 * write failures and file modes. The validator and gio tests skip when those tools are missing;
 * the launch test reads the fake tool's log to see what was started.
 */
#include "Error.h"
#include "FakeToolLog.h"
#include "FileAssociation.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The editor's path in these tests holds the characters that need care on an
// Exec line. A percent sign is written doubled, as the Desktop Entry rules
// say, but GLib's launcher cannot start a program whose path holds one, so
// only the validator sees that case.
const QString awkwardFolder = QStringLiteral("my \"editor\" $HOME `id` back\\slash 表示");

// Waits with no timeout, so a tool that never exits hangs the test. Standard output and error are
// joined, so an empty result means the tool printed nothing at all; the validator test relies on
// that to mean the entry passed.
QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess child;
    child.start(tool, arguments);
    child.waitForFinished(-1);
    return QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
}

class FileAssociationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The association is removed before the list file is deleted, so every test starts
        // unassociated and with no mimeapps.list.
        association::removeAdvAssociation();
        QFile::remove(association::mimeAppsListPath());
        folder = testenv::freshFolder("association");
        editor = faketool::installAt(folder + "/" + awkwardFolder + "/VESK");
    }
    void TearDown() override
    {
        // The log variable is cleared so that fake-tool runs in later tests are not logged to this
        // test's file.
        qunsetenv("FAKE_TOOL_LOG");
        association::removeAdvAssociation();
    }

    QString folder;
    QString editor;
};

TEST_F(FileAssociationTest, AssociateTestAndRemove)
{
    EXPECT_FALSE(association::isAdvAssociated());
    association::associateAdv(editor);
    EXPECT_TRUE(association::isAdvAssociated());
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    EXPECT_EQ(association::mimePackagePath(), dataHome + "/mime/packages/vesk-adv.xml");
    EXPECT_EQ(association::desktopEntryPath(), dataHome + "/applications/vesk-adv.desktop");
    EXPECT_EQ(association::mimeAppsListPath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
    EXPECT_TRUE(testenv::readFile(association::mimePackagePath()).contains("<glob pattern=\"*.adv\"/>"));

    association::removeAdvAssociation();
    EXPECT_FALSE(association::isAdvAssociated());
    EXPECT_FALSE(QFileInfo::exists(association::mimePackagePath()));
    EXPECT_FALSE(QFileInfo::exists(association::desktopEntryPath()));
    // Removing again when nothing is left must not throw.
    EXPECT_NO_THROW(association::removeAdvAssociation());
}

TEST_F(FileAssociationTest, AnyMissingPieceMeansNotAssociated)
{
    const QString pieces[] = {association::mimePackagePath(), association::desktopEntryPath(),
                              association::mimeAppsListPath()};
    // Each piece in turn is removed after a fresh association; missing any one of the three must
    // count as not associated.
    for (const QString &piece : pieces) {
        association::associateAdv(editor);
        QFile::remove(piece);
        EXPECT_FALSE(association::isAdvAssociated()) << piece.toStdString();
    }
    association::associateAdv(editor);
    QFile::remove(association::mimeAppsListPath());
    QDir().mkpath(association::mimeAppsListPath()); // cannot be read as a file
    EXPECT_FALSE(association::isAdvAssociated());
    // The folder is removed so the list path is free again for later steps.
    QDir().rmdir(association::mimeAppsListPath());
}

TEST_F(FileAssociationTest, MimeAppsListKeepsEveryOtherLine)
{
    const QByteArray original =
        "# the user's own notes\n"
        "[Added Associations]\n"
        "text/plain=kate.desktop;\n"
        "\n"
        "[Default Applications]\n"
        "text/plain=org.kde.kate.desktop\n"
        "image/png = gimp.desktop;\n"
        "\n"
        "[Removed Associations]\n"
        "text/x-system3x-scenario=other.desktop;\n";
    testenv::writeFile(association::mimeAppsListPath(), original);

    // Associating twice must add the default line only once, at the end of the Default
    // Applications group. The comment, the spaced "image/png = " line and the Removed Associations
    // entry for the same type are all left exactly as they were.
    association::associateAdv(editor);
    association::associateAdv(editor);
    const QByteArray associated = testenv::readFile(association::mimeAppsListPath());
    EXPECT_EQ(associated, QByteArray(original).replace(
                              "image/png = gimp.desktop;\n",
                              "image/png = gimp.desktop;\ntext/x-system3x-scenario=vesk-adv.desktop;\n"));

    association::removeAdvAssociation();
    // Removal restores the original bytes exactly, not just an equal meaning.
    EXPECT_EQ(testenv::readFile(association::mimeAppsListPath()), original);
}

TEST_F(FileAssociationTest, ReplacesAnOtherDefaultAndAddsTheGroupWhenMissing)
{
    // The key is matched without regard to case: the upper-case entry for another program is
    // replaced by a single lower-case line for this editor.
    testenv::writeFile(association::mimeAppsListPath(),
                       "[Default Applications]\nTEXT/X-SYSTEM3X-SCENARIO=gedit.desktop\n");
    association::associateAdv(editor);
    EXPECT_EQ(testenv::readFile(association::mimeAppsListPath()),
              "[Default Applications]\ntext/x-system3x-scenario=vesk-adv.desktop;\n");

    // A file with no trailing newline and no Default Applications group: a newline is added, then
    // a blank line and the new group.
    testenv::writeFile(association::mimeAppsListPath(), "[Added Associations]\nimage/png=gimp.desktop;");
    association::associateAdv(editor);
    EXPECT_EQ(testenv::readFile(association::mimeAppsListPath()),
              "[Added Associations]\nimage/png=gimp.desktop;\n\n"
              "[Default Applications]\ntext/x-system3x-scenario=vesk-adv.desktop;\n");
}

TEST_F(FileAssociationTest, DesktopEntryIsValid)
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const QString withPercent = faketool::installAt(folder + "/" + awkwardFolder + " 100%/VESK");
    // The validator's silence counts as a pass for both paths, the awkward one and the one that
    // also holds a percent sign.
    for (const QString &path : {editor, withPercent}) {
        association::associateAdv(path);
        EXPECT_EQ(runTool(validator, {association::desktopEntryPath()}), QString()) << path.toStdString();
    }
    // Read after the loop, so this is the percent-sign entry, whose % is written doubled before
    // the closing quote and %F.
    EXPECT_TRUE(testenv::readFile(association::desktopEntryPath()).contains(" 100%%/VESK\" %F\n"));
}

// The real proof of the Exec quoting: the desktop's own launcher starts the
// editor from the entry, with the file as its one argument.
TEST_F(FileAssociationTest, DesktopLaunchesTheEditorWithTheFile)
{
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    association::associateAdv(editor);
    const QString log = folder + "/editor.log";
    qputenv("FAKE_TOOL_LOG", QFile::encodeName(log));
    const QString scenario = folder + "/シナリオ 1.adv";
    testenv::writeFile(scenario, "; scenario\n");

    // These two checks show that the desktop's MIME database sees the default and the type of an
    // .adv file before launch is tried.
    EXPECT_TRUE(runTool(gio, {"mime", association::advMimeType()}).contains("vesk-adv.desktop"));
    EXPECT_TRUE(runTool(gio, {"info", "-a", "standard::content-type", scenario})
                    .contains(association::advMimeType()));

    runTool(gio, {"launch", association::desktopEntryPath(), scenario});
    const QList<faketool::Run> runs = faketool::waitForRuns(log, 1);
    ASSERT_EQ(runs.size(), 1);
    // The fake tool logs the program it ran as; it must equal the editor's canonical path.
    EXPECT_EQ(runs[0].program, QFileInfo(editor).canonicalFilePath());
    // Exactly one argument, the scenario path with its space and non-ASCII characters unsplit.
    EXPECT_EQ(runs[0].arguments, QStringList{scenario});
}

TEST_F(FileAssociationTest, EditorPathIsWrittenResolved)
{
    const QString link = folder + "/link to editor";
    QFile::link(editor, link);
    association::associateAdv(link);
    const QString entry = QString::fromUtf8(testenv::readFile(association::desktopEntryPath()));
    // The expected Exec value comes from desktopExecLine on the link's canonical target, so the
    // test checks that the link is resolved without repeating the quoting rules.
    EXPECT_TRUE(entry.contains("\nExec=" + association::desktopExecLine(QFileInfo(editor).canonicalFilePath()) + "\n"))
        << entry.toStdString();
}

// An installed editor came with its MIME type and menu entry: ticking the
// association makes that entry the default and writes no second one.
TEST_F(FileAssociationTest, AnInstalledEditorOnlyMakesTheInstalledEntryTheDefault)
{
    const QString installed = folder + "/usr/lib/vesk";
    const QString installedEditor = faketool::installAt(installed + "/VESK");
    // The test places a settings-per-user file beside this editor, and in this setup the
    // association then points mimeapps.list at vesk.desktop without writing a package or an entry
    // of its own.
    testenv::writeFile(installed + "/settings-per-user", "installed\n");
    const QString systemEntry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/vesk.desktop";

    association::associateAdv(installedEditor);
    EXPECT_EQ(testenv::readFile(association::mimeAppsListPath()),
              "[Default Applications]\ntext/x-system3x-scenario=vesk.desktop;\n");
    EXPECT_FALSE(QFileInfo::exists(association::mimePackagePath()));
    EXPECT_FALSE(QFileInfo::exists(association::desktopEntryPath()));
    EXPECT_FALSE(association::isAdvAssociated()) << "the package's entry is not there";
    QDir().mkpath(QFileInfo(systemEntry).path());
    testenv::writeFile(systemEntry, "[Desktop Entry]\n");
    // isAdvAssociated becomes true only once a vesk.desktop file exists under the data folder's
    // applications.
    EXPECT_TRUE(association::isAdvAssociated());

    association::removeAdvAssociation();
    EXPECT_FALSE(association::isAdvAssociated());
    // Removal drops the default line but leaves the empty group header.
    EXPECT_EQ(testenv::readFile(association::mimeAppsListPath()), "[Default Applications]\n");
    QFile::remove(systemEntry);
}

TEST_F(FileAssociationTest, PieceThatCannotBeWrittenThrowsNamingIt)
{
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir(applications).removeRecursively();
    // A plain file where the applications folder belongs makes the desktop entry impossible to
    // write; the error text must name that path.
    testenv::writeFile(applications, "a file where the folder should be");
    try {
        association::associateAdv(editor);
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().contains(applications)) << e.text().toStdString();
    }
    QFile::remove(applications);
    // After the failure nothing counts as associated.
    EXPECT_FALSE(association::isAdvAssociated());
}

} // namespace

// The folders and files the association makes among the user's are the
// user's alone.
TEST_F(FileAssociationTest, WhatItMakesIsTheUsersAlone)
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // The folders are removed first so that associateAdv creates them and their modes come from
    // it.
    for (const char *made : {"/applications", "/mime"})
        QDir(dataHome + QLatin1String(made)).removeRecursively();
    association::associateAdv(editor);
    for (const QString &folder : {dataHome + "/applications", dataHome + "/mime", dataHome + "/mime/packages"})
        EXPECT_EQ(testenv::modeOf(folder), 0700u) << folder.toStdString();
    for (const QString &file : {association::desktopEntryPath(), association::mimePackagePath(), association::mimeAppsListPath()})
        EXPECT_EQ(testenv::modeOf(file), 0600u) << file.toStdString();
}
