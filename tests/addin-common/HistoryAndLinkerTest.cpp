// The history file and window, and the linker run, on real files and the fake
// kit tool.
#include "../platform/FakeToolLog.h"
#include "Codec.h"
#include "Error.h"
#include "HistoryFile.h"
#include "HistoryWindow.h"
#include "LinkerRun.h"
#include "Process.h"
#include "ScriptedSeam.h"
#include "TestEnvironment.h"
#include "ToolWait.h"

#include <QLocale>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

TEST(History, AppendsEntriesInCodePage932WithCrLf)
{
    // Before anything is appended there is no history file, so read gives an empty result rather
    // than an empty text.
    const QString appDir = testenv::freshFolder("history") + "/";
    EXPECT_FALSE(history::read(appDir));
    // Each list item becomes one line of the file; the Japanese text and the leading tab check
    // that CP932 and leading whitespace come through.
    history::append(appDir, {" 下記を作成しました。", "\t/a/表_MA.ALD"});
    // An earlier entry written without a final line break gets one.
    testenv::writeFile(history::path(appDir), testenv::readFile(history::path(appDir)) + "last");
    // The appended "next" must land on a line of its own even though the file now ends in "last"
    // with no line break.
    history::append(appDir, {"next"});
    // Traced: the two lines of the first append, then "last" with the missing CRLF added, then
    // "next"; every line ends in CRLF and the file holds CP932 bytes, not UTF-8.
    EXPECT_EQ(testenv::readFile(history::path(appDir)),
              cp932::encode(" 下記を作成しました。\r\n\t/a/表_MA.ALD\r\nlast\r\nnext\r\n"));
    EXPECT_EQ(*history::read(appDir), " 下記を作成しました。\r\n\t/a/表_MA.ALD\r\nlast\r\nnext\r\n");
}

TEST(History, TheHeadingIsTheShortDateAndLongTimeWithoutAZone)
{
    // A fixed moment with distinct one-digit hour, minute and second, so each field can be looked
    // for.
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    const QString line = history::heading(" 下記を作成しました。", when);
    const QLocale locale = QLocale::system();
    EXPECT_TRUE(line.startsWith(locale.toString(when.date(), QLocale::ShortFormat) + ' ')) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" 下記を作成しました。"));
    // Minute 8 and second 9 must appear zero-padded as "08" and "09"; the hour's form is not
    // checked, and the seconds being present shows the long time format.
    EXPECT_TRUE(line.contains("08")) << line.toStdString();
    EXPECT_TRUE(line.contains("09")) << line.toStdString();
    EXPECT_FALSE(line.contains(when.timeZoneAbbreviation())) << line.toStdString();
}

TEST(HistoryWindow, ShowsTheFileModallyAndNothingWithoutOne)
{
    // The seam catches modal dialogs, records them and lets the test answer them as a user would.
    ScopedScriptedSeam seam;
    const QString appDir = testenv::freshFolder("window") + "/";
    HistoryWindow window(QSize(409, 319));
    EXPECT_EQ(window.windowTitle(), "History");
    EXPECT_EQ(window.size(), QSize(409, 319));
    // With no history file nothing is shown, so the seam records no call at all.
    window.showHistoryOf(appDir);
    EXPECT_TRUE(seam->calls().empty());

    history::append(appDir, {"一行目"});
    QString shown;
    // The callback runs while the dialog would be modal, so the memo already holds the file's
    // text; returning 0 closes it.
    seam->onModal([&](QDialog &) { shown = window.Memo1->toPlainText(); return 0; });
    window.showHistoryOf(appDir);
    // The file's CRLF ending comes back from the memo as a single '\n'.
    EXPECT_EQ(shown, "一行目\n");
}

// The add-ins' own wait, with no window behind it.
const linker::Wait waiting = [](process::Running &linker, const QString &archive) {
    // With nullptr the wait has no parent widget; its window still reaches the seam, as the
    // hanging-linker test shows.
    return waitForLinker(linker, archive, nullptr);
};

TEST(LinkerRun, WritesTheHeaderRunsTheLinkerOnItAndWaits)
{
    const QString folder = testenv::freshFolder("link");
    // The kit folder name holds a blank, so the linker's path must reach the process whole.
    const QString linker = faketool::installAt(folder + "/kit dir/LINK.EXE");
    const QString log = folder + "/log.txt";
    const QString archive = folder + "/CG_GA.ALD";
    // FAKE_TOOL_LOG is where the fake tool records each run; FAKE_TOOL_OUTPUT names a file it
    // creates, so the archive exists after the run.
    qputenv("FAKE_TOOL_LOG", log.toUtf8());
    qputenv("FAKE_TOOL_OUTPUT", archive.toUtf8());
    const QString baseHeader = folder + "/表 DIR.HED";
    // run writes the given lines into the header file, starts the linker on that file, then waits
    // through the given wait.
    linker::run(linker, baseHeader, {"#NL", "x"}, archive, waiting);
    qunsetenv("FAKE_TOOL_LOG");
    qunsetenv("FAKE_TOOL_OUTPUT");
    // The header holds CP932 bytes with CRLF after every line, the last one included.
    EXPECT_EQ(testenv::readFile(baseHeader), cp932::encode("#NL\r\nx\r\n"));
    const auto runs = faketool::runs(log);
    ASSERT_EQ(runs.size(), 1); // waited for: the log is complete on return
    // The header path, blank and Japanese included, arrives as the linker's single argument.
    EXPECT_EQ(runs[0].arguments, QStringList{baseHeader});
}

TEST(LinkerRun, ALinkerThatCannotStartIsNamedInTheError)
{
    const QString folder = testenv::freshFolder("nolink");
    testenv::writeFile(folder + "/notexec", "data");
    // Three ways to fail: no linker set, a path that does not exist, and a file without execute
    // permission.
    const struct { QString linker; QString text; } cases[] = {
        {"", "リンカが設定されていません"},
        {folder + "/missing.exe", "リンカ \"" + folder + "/missing.exe\" を起動できません"},
        {folder + "/notexec", "リンカ \"" + folder + "/notexec\" を起動できません"},
    };
    for (const auto &c : cases) {
        try {
            linker::run(c.linker, folder + "/DIR.HED", {"#NL"}, folder + "/A_GA.ALD", waiting);
            ADD_FAILURE() << "no error for " << c.linker.toStdString();
        } catch (const Error &error) {
            // startsWith leaves room for further detail after the message.
            EXPECT_TRUE(error.text().startsWith(c.text)) << error.text().toStdString();
        }
    }
}

TEST(LinkerRun, AFailedLinkIsToldInTheLinkersOwnWords)
{
    const QString folder = testenv::freshFolder("failing");
    const QString linker = faketool::installAt(folder + "/LINK.EXE");
    const QString archive = folder + "/CG_GA.ALD";
    const QString words = folder + "/words.txt";
    testenv::writeFile(words, cp932::encode("a.hed(2): ファイル \"b.pms\" がありません\r\n"));
    const struct
    {
        const char *exit;
        bool writes;
        QString text; // "" when the link succeeded
    } cases[] = {
        {"0", true, ""},
        {"1", true, "リンカがエラーで終了したため (終了コード 1)、ALDファイル \"" + archive + "\" は作成されていません。"},
        {"0", false, "リンカは終了しましたが、ALDファイル \"" + archive + "\" は作成されていません。"},
    };
    // Every run in the loop prints the CP932 words from that file on standard error.
    qputenv("FAKE_TOOL_STDERR", words.toUtf8());
    for (const auto &c : cases) {
        // Removed so an archive left by an earlier case cannot count as made by this one.
        QFile::remove(archive);
        qputenv("FAKE_TOOL_EXIT", c.exit);
        qputenv("FAKE_TOOL_OUTPUT", c.writes ? archive.toUtf8() : QByteArray());
        QString told;
        try {
            linker::run(linker, folder + "/DIR.HED", {"#NL", "x", "y", archive, "AUTO"}, archive, waiting);
        } catch (const Error &error) {
            told = error.text();
        }
        // Traced for exit 1: the message, a '\n', then the stderr text decoded from CP932 with its
        // CRLF trimmed; a successful case throws nothing, so told stays null.
        EXPECT_EQ(told, c.text.isEmpty() ? QString() : c.text + "\na.hed(2): ファイル \"b.pms\" がありません");
    }
    // An archive left as it was is no archive made, even by a linker that
    // says nothing and exits 0.
    qunsetenv("FAKE_TOOL_STDERR");
    qunsetenv("FAKE_TOOL_EXIT");
    qunsetenv("FAKE_TOOL_OUTPUT");
    testenv::writeFile(archive, "old");
    EXPECT_THROW(linker::run(linker, folder + "/DIR.HED", {"#NL"}, archive, waiting), Error);
    // The failed run neither deleted nor replaced the old archive.
    EXPECT_EQ(testenv::readFile(archive), "old");
}

TEST(LinkerRun, APathTheHeaderCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    const QString folder = testenv::freshFolder("refused");
    const QString log = folder + "/log.txt";
    const QString linker = faketool::installAt(folder + "/LINK.EXE");
    qputenv("FAKE_TOOL_LOG", log.toUtf8());
    try {
        // é has no CP932 code, so this archive path cannot be written into the header.
        linker::run(linker, folder + "/DIR.HED", {"#NL", "x", "y", "/game/café_GA.ALD", "AUTO"}, "/game/café_GA.ALD",
                    waiting);
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.text().contains("\"/game/café_GA.ALD\"")) << error.text().toStdString();
    }
    qunsetenv("FAKE_TOOL_LOG");
    // The header was never created, and the linker never started, since the fake tool left no log.
    EXPECT_FALSE(QFileInfo::exists(folder + "/DIR.HED"));
    EXPECT_FALSE(QFileInfo::exists(log));
}

// A linker that never ends, and a program it started: the windows go on
// painting, the wait window names the archive, and 中止 ends both and keeps
// the old archive.
TEST(LinkerRun, AHangingLinkerCanBeStoppedFromTheWaitWindowWithWhatItStarted)
{
    ScopedScriptedSeam seam;
    const QString folder = testenv::freshFolder("hanging");
    const QString linker = folder + "/LINK.EXE";
    const QString started = folder + "/started.pid";
    // The script starts a five-minute sleep in the background, records its process id, then waits
    // on it, so the linker neither ends by itself nor runs alone.
    testenv::writeFile(linker, "#!/bin/sh\nsleep 300 &\necho $! > \"" + started.toUtf8() + "\"\nwait\n");
    // Written as a plain file, the script needs the owner's execute bit to be started.
    QFile::setPermissions(linker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString archive = folder + "/CG_GA.ALD";
    testenv::writeFile(archive, "old");

    int ticks = 0;
    QTimer painting;
    QObject::connect(&painting, &QTimer::timeout, [&] { ++ticks; });
    // A 100 ms timer that only ticks if the event loop is served while run waits.
    painting.start(100);
    QString shown;
    // Answers the wait window: keeps its label text, presses 中止 (Button1) and closes it as
    // rejected.
    seam->onModal([&](QDialog &form) {
        auto &window = static_cast<ToolWaitWindow &>(form);
        shown = window.Label1->text();
        window.Button1->click();
        return int(QDialog::Rejected);
    });
    QString told;
    try {
        linker::run(linker, folder + "/DIR.HED", {"#NL", "x", "y", archive, "AUTO"}, archive, waiting);
    } catch (const linker::Stopped &stopped) {
        told = stopped.text();
    }
    // Five ticks of 100 ms need at least half a second of served events.
    EXPECT_GE(ticks, 5); // events were served while the linker ran
    EXPECT_EQ(shown, "リンカの終了を待っています。\n" + archive);
    EXPECT_EQ(told, "リンカを中止しました。ALDファイル \"" + archive + "\" は作成されていません。");
    EXPECT_EQ(testenv::readFile(archive), "old");
    const QByteArray pid = testenv::readFile(started).trimmed();
    ASSERT_FALSE(pid.isEmpty());
    // Gone, or a zombie that only waits for its reaper.
    const auto ended = [&] {
        QFile stat("/proc/" + pid + "/stat");
        // The stat file cannot be opened once the process is gone; otherwise the state letter
        // follows the name's closing parenthesis, and Z marks a zombie.
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z");
    };
    // Polls up to 50 times 20 ms, about a second, since the child may end shortly after run
    // returns.
    for (int i = 0; i < 50 && !ended(); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(ended());
}
