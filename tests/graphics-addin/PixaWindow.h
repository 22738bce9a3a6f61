/*
 * Builds PIXA's main window on fresh folders for each test: a program folder with settings, linked
 * plug-ins and fake kit tools, a pictures folder, a PMS folder and a log file. The fields set up
 * the folders and install the fake PMSS tool and linker as the fixture is constructed. SetUp then
 * links the qtimage and zip plug-ins and writes the tool paths into the settings. open() must run
 * before any helper that touches main. TearDown destroys the window before it restores the current
 * folder and environment.
 */
#pragma once

#include "../platform/FakeToolLog.h"
#include "FolderTree.h"
#include "Mainform.h"
#include "PluginFolder.h"
#include "ScriptedSeam.h"
#include "SettingsFile.h"
#include "Susie.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <gtest/gtest.h>

#include <memory>

// PIXA's main window on real folders: a program folder with the settings
// file, the shipped plug-ins and fake kit tools, a folder of pictures and a
// PMS folder.
class PixaWindow : public testing::Test
{
protected:
    // Records the messages the window shows; lastMessage() and the tests read them back from here.
    ScopedScriptedSeam seam;
    QString appDir = testenv::freshFolder(QStringLiteral("PIXA")) + QStringLiteral("/");
    QString pictures = testenv::freshFolder(QStringLiteral("画像")) + QStringLiteral("/");
    QString pmsDir = testenv::freshFolder(QStringLiteral("pms")) + QStringLiteral("/");
    QString log = testenv::freshFolder(QStringLiteral("log")) + QStringLiteral("/log.txt");
    // Both tools are installed during field initialization, before SetUp writes their paths into
    // the settings.
    QString pmss = faketool::installAt(appDir + QStringLiteral("kit/PMSS.EXE"));
    QString linker = installLinker(appDir + QStringLiteral("kit/link"));
    // Saved so that TearDown can undo any change of current folder made during the test.
    QString previousFolder = QDir::currentPath();
    // susie is declared before main, so it is destroyed after the window that createForms built on
    // it.
    std::unique_ptr<CSusie> susie;
    std::unique_ptr<TMainForm1> main;

    void SetUp() override
    {
        for (const char *name : {"qtimage", "zip"})
            QFile::link(pluginfolder::shipped(QLatin1String(name)), appDir + QLatin1String(name) + ".spi");
        SettingsFile settings(appDir);
        settings.writeText(QStringLiteral("VESK"), QStringLiteral("Pmss"), pmss);
        settings.writeText(QStringLiteral("VESK"), QStringLiteral("Link"), linker);
        // Set for the tools the window starts and removed again in TearDown.
        qputenv("FAKE_TOOL_LOG", log.toUtf8());
        qputenv("FAKE_TOOL_EXT", ".pms");
    }

    void TearDown() override
    {
        // The window goes first, before the folder and environment are put back.
        main.reset();
        QDir::setCurrent(previousFolder);
        qunsetenv("FAKE_TOOL_LOG");
        qunsetenv("FAKE_TOOL_EXT");
    }

    static QString installLinker(const QString &path)
    {
        QDir().mkpath(folders(path));
        QFile::copy(testenv::fixtures() + QStringLiteral("/fake-graphics-linker"), path);
        // The copied fixture gets owner read, write and execute so that it can be started.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // "/x/kit/link" gives "/x/kit"; with no '/' lastIndexOf gives -1 and left returns the whole
    // path.
    static QString folders(const QString &path) { return path.left(path.lastIndexOf(u'/')); }

    // Each call makes a new host and window, so a test may reopen; the folder shown defaults to
    // pictures.
    void open(const QString &folder = {})
    {
        susie = std::make_unique<CSusie>(QStringLiteral(PIXA_HELPER));
        main.reset(createForms(*susie, appDir));
        main->DirectoryListBox1->setFolder(folder.isEmpty() ? pictures : folder);
    }

    QString picture(const QString &name, int width = 6, int height = 4, const char *format = "png")
    {
        pluginfolder::gradient(width, height).save(pictures + name, format);
        return pictures + name;
    }

    QListWidgetItem *item(QListWidget *list, const QString &text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        // A count other than one fails the check and names the text.
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return found.value(0);
    }

    void check(QListWidget *list, const QString &text, bool checked = true)
    {
        item(list, text)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }

    void doubleClick(QListWidget *list, const QString &text)
    {
        // The item is made current and the handler called directly, as a double-click would.
        list->setCurrentItem(item(list, text));
        if (list == main->CheckListBox1)
            main->CheckListBox1DblClick();
        else
            main->CheckListBox2DblClick();
    }

    QString lastMessage()
    {
        const auto messages = seam->messages();
        // Empty when no message was shown.
        return messages.empty() ? QString() : messages.back().text;
    }

    QStringList captions() const
    {
        QStringList result;
        for (const conversion::Row &row : main->selection())
            result << row.caption;
        return result;
    }
};
