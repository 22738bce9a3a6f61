// The history file and window, and the linker run, on real files and the fake
// kit tool.
#include "../platform/FakeToolLog.h"
#include "Codec.h"
#include "Error.h"
#include "HistoryFile.h"
#include "HistoryWindow.h"
#include "LinkerRun.h"
#include "ScriptedSeam.h"
#include "TestEnvironment.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

TEST(History, AppendsEntriesInCodePage932WithCrLf)
{
    const QString appDir = testenv::freshFolder("history") + "/";
    EXPECT_FALSE(history::read(appDir));
    history::append(appDir, {" 下記を作成しました。", "\t/a/表_MA.ALD"});
    // An earlier entry written without a final line break gets one.
    testenv::writeFile(history::path(appDir), testenv::readFile(history::path(appDir)) + "last");
    history::append(appDir, {"next"});
    EXPECT_EQ(testenv::readFile(history::path(appDir)),
              cp932::encode(" 下記を作成しました。\r\n\t/a/表_MA.ALD\r\nlast\r\nnext\r\n"));
    EXPECT_EQ(*history::read(appDir), " 下記を作成しました。\r\n\t/a/表_MA.ALD\r\nlast\r\nnext\r\n");
}

TEST(History, TheHeadingIsTheShortDateAndLongTimeWithoutAZone)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    const QString line = history::heading(" 下記を作成しました。", when);
    const QLocale locale = QLocale::system();
    EXPECT_TRUE(line.startsWith(locale.toString(when.date(), QLocale::ShortFormat) + ' ')) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" 下記を作成しました。"));
    EXPECT_TRUE(line.contains("08")) << line.toStdString();
    EXPECT_TRUE(line.contains("09")) << line.toStdString();
    EXPECT_FALSE(line.contains(when.timeZoneAbbreviation())) << line.toStdString();
}

TEST(HistoryWindow, ShowsTheFileModallyAndNothingWithoutOne)
{
    ScopedScriptedSeam seam;
    const QString appDir = testenv::freshFolder("window") + "/";
    HistoryWindow window(QSize(409, 319));
    EXPECT_EQ(window.windowTitle(), "History");
    EXPECT_EQ(window.size(), QSize(409, 319));
    window.showHistoryOf(appDir);
    EXPECT_TRUE(seam->calls().empty());

    history::append(appDir, {"一行目"});
    QString shown;
    seam->onModal([&](QDialog &) { shown = window.Memo1->toPlainText(); return 0; });
    window.showHistoryOf(appDir);
    EXPECT_EQ(shown, "一行目\n");
}

TEST(LinkerRun, WritesTheHeaderRunsTheLinkerOnItAndWaits)
{
    const QString folder = testenv::freshFolder("link");
    const QString linker = faketool::installAt(folder + "/kit dir/LINK.EXE");
    const QString log = folder + "/log.txt";
    qputenv("FAKE_TOOL_LOG", log.toUtf8());
    const QString baseHeader = folder + "/表 DIR.HED";
    linker::run(linker, baseHeader, {"#NL", "x"});
    qunsetenv("FAKE_TOOL_LOG");
    EXPECT_EQ(testenv::readFile(baseHeader), cp932::encode("#NL\r\nx\r\n"));
    const auto runs = faketool::runs(log);
    ASSERT_EQ(runs.size(), 1); // waited for: the log is complete on return
    EXPECT_EQ(runs[0].arguments, QStringList{baseHeader});
}

TEST(LinkerRun, ALinkerThatCannotStartIsNamedInTheError)
{
    const QString folder = testenv::freshFolder("nolink");
    testenv::writeFile(folder + "/notexec", "data");
    const struct { QString linker; QString text; } cases[] = {
        {"", "リンカが設定されていません"},
        {folder + "/missing.exe", "リンカ \"" + folder + "/missing.exe\" を起動できません"},
        {folder + "/notexec", "リンカ \"" + folder + "/notexec\" を起動できません"},
    };
    for (const auto &c : cases) {
        try {
            linker::run(c.linker, folder + "/DIR.HED", {"#NL"});
            ADD_FAILURE() << "no error for " << c.linker.toStdString();
        } catch (const Error &error) {
            EXPECT_TRUE(error.text().startsWith(c.text)) << error.text().toStdString();
        }
    }
}
