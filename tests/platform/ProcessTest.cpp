/*
 * Tests process launching with runAndWait, startDetached, findAddIn and runAndCollect. Most tests
 * run a fake tool from faketool::installAt; faketool::runs and faketool::waitForRuns read back
 * each run's program, arguments and working folder from the log named by FAKE_TOOL_LOG. The
 * fixture points that variable at a log in a fresh folder and restores the working folder and
 * PATH, which several tests change. Other FAKE_TOOL_ variables steer the fake tool: waiting for a
 * gate file, printing given files to output and error, and ending with a given code.
 */
#include "FakeToolLog.h"
#include "Process.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Each test gets its own log and restores the working folder and PATH.
class ProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder name holds non-ASCII text, a space and quotes, so every path built from it
        // tests quoting as well.
        folder = testenv::freshFolder("process 表示 'x'");
        log = folder + "/tool.log";
        // Environment values are bytes, so the log path goes through encodeName like any other
        // file name.
        qputenv("FAKE_TOOL_LOG", QFile::encodeName(log));
        savedWorkingFolder = QDir::currentPath();
        savedPath = qgetenv("PATH");
    }
    void TearDown() override
    {
        // Only these two variables are unset here; a test that sets others must unset them itself.
        qunsetenv("FAKE_TOOL_LOG");
        qunsetenv("FAKE_TOOL_WAIT_FOR");
        QDir::setCurrent(savedWorkingFolder);
        qputenv("PATH", savedPath);
        // Removes files placed outside the fresh folder, such as an add-in copied beside the test
        // binary.
        for (const QString &path : cleanUp)
            QFile::remove(path);
    }

    QString folder;
    QString log;
    QString savedWorkingFolder;
    QByteArray savedPath;
    QStringList cleanUp;
};

TEST_F(ProcessTest, ArgumentReachesTheToolAsExactlyOneArgument)
{
    // The program path itself holds quotes, a semicolon and $(x), so a shell-built command line
    // would change or split it.
    const QString tool = faketool::installAt(folder + "/kit \"tools\"; $(x)/コンパイラ tool");
    const QString marker = folder + "/injected";
    // Each argument carries shell syntax. The marker file can only appear if a shell ran the $( )
    // or backtick command.
    const QString arguments[] = {
        folder + "/DIR.HED",
        "C:\\Kit 36\\DIR.HED",
        "say \"hi\" and 'bye'",
        "a;b && c | d > e",
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "表示 シナリオ.adv",
        "*",
        "  leading and trailing  ",
    };
    for (const QString &argument : arguments)
        process::runAndWait(tool, argument);

    const QList<faketool::Run> runs = faketool::runs(log);
    // One logged run per argument shows no argument was split into several runs or dropped.
    ASSERT_EQ(runs.size(), qsizetype(std::size(arguments)));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].program, tool);
        // Every run gets exactly its one argument with the spaces and quotes kept, for example "
        // leading and trailing  " with both space pairs.
        EXPECT_EQ(runs[i].arguments, QStringList{arguments[i]});
    }
    EXPECT_FALSE(QFileInfo::exists(marker)) << "no shell saw the argument";
}

TEST_F(ProcessTest, EmptyArgumentPassesNone)
{
    // An empty QString means no argument at all, not one empty argument.
    process::runAndWait(faketool::installAt(folder + "/tool"), QString());
    const QList<faketool::Run> runs = faketool::runs(log);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].arguments.isEmpty());
}

TEST_F(ProcessTest, RunsInTheGivenOrTheCurrentWorkingFolder)
{
    const QString tool = faketool::installAt(folder + "/tool");
    const QString gameFolder = testenv::freshFolder("game folder 表");
    // The current folder is the one holding the tool, so the bare name "tool" on the third call
    // can be found there.
    QDir::setCurrent(folder);
    process::runAndWait(tool, "x", gameFolder);
    process::runAndWait(tool, "y");
    process::runAndWait("tool", "z") ; // a bare name is found in the working folder
    const QList<faketool::Run> runs = faketool::runs(log);
    ASSERT_EQ(runs.size(), 3);
    // Canonical paths are compared so a symlink in the folder path does not break the match.
    EXPECT_EQ(runs[0].workingFolder, QFileInfo(gameFolder).canonicalFilePath());
    EXPECT_EQ(runs[1].workingFolder, QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(runs[2].arguments, QStringList{"z"});
}

TEST_F(ProcessTest, RelativeToolPathIsTakenFromOurWorkingFolder)
{
    faketool::installAt(folder + "/kit/compiler");
    QDir::setCurrent(folder);
    // The relative tool path is taken from our working folder, not from the folder the tool is
    // given to run in.
    process::runAndWait("kit/compiler", "DIR.HED", testenv::freshFolder("elsewhere"));
    const QList<faketool::Run> runs = faketool::runs(log);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].arguments, QStringList{"DIR.HED"});
}

TEST_F(ProcessTest, ProgramThatCannotStartReturnsSilently)
{
    const QString notExecutable = folder + "/plain.exe";
    // The script would create the log if it ever ran, but it lacks the execute bit, so any run of
    // it would show in the count below.
    testenv::writeFile(notExecutable, "#!/bin/sh\ntouch \"$FAKE_TOOL_LOG\"\n");
    const QString tool = faketool::installAt(folder + "/tool");
    // Programs that cannot start: empty, missing, not executable, a folder, an unknown bare name,
    // and the real tool given a missing working folder.
    const struct { QString program; QString workingFolder; } cases[] = {
        {QString(), {}},
        {folder + "/missing.exe", {}},
        {notExecutable, {}},
        {folder, {}},
        {"no-such-tool-anywhere.exe", {}},
        {tool, folder + "/missing folder"},
    };
    for (const auto &c : cases) {
        EXPECT_NO_THROW(process::runAndWait(c.program, "x", c.workingFolder)) << c.program.toStdString();
        // startDetached takes no working folder, so the last row's detached start does run the
        // real tool; that is the single run counted below.
        EXPECT_NO_THROW(process::startDetached(c.program, "x")) << c.program.toStdString();
    }
    // Only the detached start of the real tool (its folder is fine) runs.
    EXPECT_EQ(faketool::waitForRuns(log, 1).size(), 1);
}

TEST_F(ProcessTest, StartDetachedDoesNotWait)
{
    const QString gate = folder + "/gate";
    // With the gate variable set, the fake tool waits until the gate file exists before it logs.
    qputenv("FAKE_TOOL_WAIT_FOR", QFile::encodeName(gate));
    QDir::setCurrent(folder);
    process::startDetached(faketool::installAt(folder + "/PIXA.exp"), "TAGWD");
    // The tool is still waiting for the gate, so it has logged nothing yet.
    EXPECT_TRUE(faketool::runs(log).isEmpty());
    testenv::writeFile(gate, "open");
    const QList<faketool::Run> runs = faketool::waitForRuns(log, 1);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].arguments, QStringList{"TAGWD"});
    EXPECT_EQ(runs[0].workingFolder, QFileInfo(folder).canonicalFilePath()) << "the add-in inherits it";
}

TEST_F(ProcessTest, AddInIsLookedForInOurFolderThenTheWorkingFolderThenPath)
{
    // The last eight characters of the fresh folder name make the add-in name unique, so leftovers
    // from another run cannot be found.
    const QString name = "VESKTEST-" + QFileInfo(folder).fileName().right(8) + ".exp";
    const QString inOurFolder = QCoreApplication::applicationDirPath() + "/" + name;
    const QString workingFolder = testenv::freshFolder("working");
    const QString onPath = testenv::freshFolder("path entry");
    cleanUp << inOurFolder;
    QDir::setCurrent(workingFolder);
    // The new entry goes first in PATH, ahead of the saved PATH.
    qputenv("PATH", QFile::encodeName(onPath) + ":" + savedPath);

    // Steps in order: not found, found on PATH, the working folder beats PATH, a file beside us
    // that cannot run is skipped, then a runnable one beside us wins over the working folder.
    EXPECT_EQ(process::findAddIn(name), QString());
    faketool::installAt(onPath + "/" + name);
    EXPECT_EQ(process::findAddIn(name), onPath + "/" + name);
    faketool::installAt(workingFolder + "/" + name);
    EXPECT_EQ(process::findAddIn(name), workingFolder + "/" + name);
    testenv::writeFile(inOurFolder, "not executable");
    EXPECT_EQ(process::findAddIn(name), workingFolder + "/" + name) << "a file that cannot run is passed over";
    faketool::installAt(inOurFolder);
    EXPECT_EQ(process::findAddIn(name), inOurFolder);

    // A bare name given to startDetached uses the same search, so the copy beside the test binary
    // is the one that runs.
    process::startDetached(name, "TAGWD");
    const QList<faketool::Run> runs = faketool::waitForRuns(log, 1);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].program, inOurFolder);
}

} // namespace

namespace {

TEST_F(ProcessTest, CollectingHandsOverOutputAndErrorInTheirOrderAndTellsHowTheToolEnded)
{
    const QString tool = faketool::installAt(folder + "/tool");
    testenv::writeFile(folder + "/out", "first\n");
    testenv::writeFile(folder + "/err", "second\n");
    const QString crasher = folder + "/crasher";
    // The script prints one line and then sends itself SIGSEGV, so it must count as Crashed with
    // exit code 0 and output "before\n".
    testenv::writeFile(crasher, "#!/bin/sh\necho before\nkill -SEGV $$\n");
    QFile::setPermissions(crasher, QFile::permissions(crasher) | QFileDevice::ExeOwner);
    qputenv("FAKE_TOOL_STDOUT", QFile::encodeName(folder + "/out"));
    qputenv("FAKE_TOOL_STDERR", QFile::encodeName(folder + "/err"));
    // With these set, the fake tool prints the out file, then the err file, and exits with 3.
    qputenv("FAKE_TOOL_EXIT", "3");
    const struct
    {
        QString program;
        process::Outcome::End end;
        int exitCode;
        QByteArray output;
    } cases[] = {
        {tool, process::Outcome::End::Exited, 3, "first\nsecond\n"},
        {crasher, process::Outcome::End::Crashed, 0, "before\n"},
        {folder + "/missing", process::Outcome::End::NotStarted, 0, ""},
    };
    for (const auto &c : cases) {
        QByteArray output;
        const process::Outcome outcome =
            process::runAndCollect(c.program, "x", folder, [&](const QByteArray &chunk) { output += chunk; });
        EXPECT_EQ(outcome.end, c.end) << c.program.toStdString();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.program.toStdString();
        EXPECT_EQ(output, c.output) << c.program.toStdString();
    }
    // TearDown does not unset these three, so the test does it itself.
    for (const char *name : {"FAKE_TOOL_STDOUT", "FAKE_TOOL_STDERR", "FAKE_TOOL_EXIT"})
        qunsetenv(name);
    // Only the fake tool writes the log; the crasher and the missing program add nothing, which
    // leaves one entry.
    EXPECT_EQ(faketool::runs(log).size(), 1);
}

// A tool that hangs, with a helper of its own that ignores SIGTERM: the stop
// ends them both, soon, and says the tool was stopped.
TEST(Process, AStoppedProgramEndsWithWhatItStarted)
{
    const QString folder = testenv::freshFolder("stop");
    const QString hanging = folder + "/hanging";
    // The script starts a background subshell that ignores TERM and sleeps 60 seconds, writes that
    // helper's process id to the file helper, prints "started" and waits.
    testenv::writeFile(hanging, "#!/bin/sh\n(trap '' TERM; exec sleep 60) &\necho $! > helper\necho started\nwait\n");
    QFile::setPermissions(hanging, QFile::permissions(hanging) | QFileDevice::ExeOwner);
    QByteArray output;
    QElapsedTimer took;
    took.start();
    // As the comment above the test says, the second lambda is the stop condition: once "started"
    // has arrived and the helper file exists, the run is stopped.
    const process::Outcome outcome = process::runAndCollect(
        hanging, "x", folder, [&](const QByteArray &chunk) { output += chunk; },
        [&] { return output.contains("started") && QFile::exists(folder + "/helper"); });
    EXPECT_EQ(outcome.end, process::Outcome::End::Stopped);
    // Ending well under 10 seconds, against the helper's 60-second sleep, shows the stop did not
    // wait for the helper.
    EXPECT_LT(took.elapsed(), 10000);
    const pid_t helper = testenv::readFile(folder + "/helper").trimmed().toInt();
    ASSERT_GT(helper, 0);
    // Gone, or a zombie its new parent has yet to collect.
    const auto ended = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(helper));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 2 seconds, then checks once more.
    while (!ended() && waited.elapsed() < 2000)
        QThread::msleep(20);
    EXPECT_TRUE(ended());
}

} // namespace
