// Compile, link and run through the main window's tool buttons, with fake
// kit tools that log how they were started.
#include "Build.h"

#include "Codec.h"
#include "KitOutputPane.h"
#include "Mainform.h"
#include "ScriptedSeam.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// One tool start, as read back from the log that the fake tool writes.
struct ToolRun
{
    QString tool;         // the file name of the program
    QStringList arguments;
    QString workingFolder;
};

// Compares resolved paths, because a tool reports its working folder after links are followed.
// canonicalFilePath gives an empty string for a path that does not exist.
QString canonical(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

class BuildTest : public testing::Test
{
protected:
    ScopedScriptedSeam seam;
    // Folder names with spaces and non-ASCII characters check that paths reach the tools whole and
    // correctly encoded.
    QString root = testenv::freshFolder(QStringLiteral("ビルド 表"));
    // The trailing separator lets tool names be appended directly.
    QString tools = root + QStringLiteral("/ツール 箱/");
    QString game = root + QStringLiteral("/ゲーム 1");
    QString dirHed = root + QStringLiteral("/プロジェクト/DIR.HED");
    QString log = root + QStringLiteral("/tools.log");
    QString previousFolder = QDir::currentPath();
    QString startFolder = root + QStringLiteral("/作業 中");
    TMainForm1 form;

    void SetUp() override
    {
        QDir().mkpath(tools);
        QDir().mkpath(game);
        QDir().mkpath(startFolder);
        QDir().mkpath(QFileInfo(dirHed).path());
        for (const char *name : {"compiler", "linker", "decoder"})
            QFile::copy(testenv::fixtures() + "/fake-tool", tools + QLatin1String(name));
        writeDirHed(game + QStringLiteral("/01_SA.ALD"));
        // The log path is passed in the local 8-bit encoding, the same one runs() uses to read the
        // log back.
        qputenv("FAKE_TOOL_LOG", log.toLocal8Bit());
        // Compile and link are expected to run in this folder, and every handler must leave the
        // process here.
        QDir::setCurrent(startFolder);
        form.CompilerPath = tools + "compiler";
        form.LinkerPath = tools + "linker";
        form.DecoderPath = tools + "decoder";
        form.DirHedPath = dirHed;
    }
    void TearDown() override
    {
        QDir::setCurrent(previousFolder);
        qunsetenv("FAKE_TOOL_LOG");
    }

    void writeDirHed(const QString &archive)
    {
        // DIR.HED is written in CP932 with CR LF line ends. The archive is the third line after
        // #NL, following L.HED and /o/.
        testenv::writeFile(dirHed, cp932::encode("\r\n#NAME\r\nx\r\n\r\n\r\n#CANT\r\nC.HED\r\n/s/\r\n/o/\r\n"
                                                 "AUTO,END\r\n\r\n\r\n#NL\r\nL.HED\r\n/o/\r\n"
                                                 + archive + "\r\nAUTO,END\r\n\r\n"));
    }

    std::vector<ToolRun> runs() const
    {
        std::vector<ToolRun> out;
        // Each program= line starts a new run; the arg[…]= and cwd= lines that follow fill in that
        // run.
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QString &line : QString::fromLocal8Bit(file.readAll()).split('\n')) {
            // mid(8) skips "program=" and fileName() drops the folder, leaving only the tool's
            // name.
            if (line.startsWith("program="))
                out.push_back({QFileInfo(line.mid(8)).fileName(), {}, {}});
            else if (line.startsWith("arg["))
                out.back().arguments << line.mid(line.indexOf('=') + 1);
            else if (line.startsWith("cwd="))
                out.back().workingFolder = line.mid(4);
        }
        return out;
    }

    // What the handler shows goes through the catch point, as from a click.
    void press(void (TMainForm1::*handler)())
    {
        // ui::guarded runs the handler as a click would, so whatever it reports goes through the
        // seam just as in the application.
        ui::guarded([&] { (form.*handler)(); });
    }
};

// Only a line that is exactly #NL counts, and the last one wins. With #NL at index 4 and seven
// lines (indexes 0 to 6), index 7 does not exist, so the result is empty even though an earlier
// #NL had an archive.
TEST(BuildRules, TheArchiveIsTheThirdLineAfterTheLastExactNlLine)
{
    const struct
    {
        QStringList lines;
        const char *archive;
    } cases[] = {
        {{"#NL", "L.HED", "/o/", "/g/01_SA.ALD", "AUTO,END"}, "/g/01_SA.ALD"},
        {{"#NL", "a", "b", "/first.ALD", "#NL", "c", "d", "/second.ALD"}, "/second.ALD"},
        {{"#NL", "a", "b", "/first.ALD", "#NL", "c"}, ""},
        {{"#nl", "a", "b", "/x.ALD"}, ""},
        {{"#NL ", "a", "b", "/x.ALD"}, ""},
        {{" #NL", "a", "b", "/x.ALD"}, ""},
        {{"#NL", "a", "b"}, ""},
        {{}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join('|').toStdString());
        EXPECT_EQ(build::archivePathOf(c.lines), QString::fromUtf8(c.archive));
    }
}

// The folder is the archive's path without the file name or the trailing separator. The root stays
// "/", a bare file name gives "" and relative paths stay relative.
TEST(BuildRules, TheGameFolderIsTheArchivesFolderWithoutItsSeparator)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/GAME/XX_SA.ALD", "/GAME"},
        {"/XX_SA.ALD", "/"},
        {"/ゲーム 1/表/XX_SA.ALD", "/ゲーム 1/表"},
        {"XX_SA.ALD", ""},
        {"", ""},
        {"rel/XX_SA.ALD", "rel"},
    };
    for (const auto &[archive, folder] : cases)
        EXPECT_EQ(build::gameFolderOf(QString::fromUtf8(archive)), QString::fromUtf8(folder))
            << archive;
}

TEST_F(BuildTest, CompileAndLinkHandDirHedToTheToolInTheWorkingFolder)
{
    press(&TMainForm1::ToolButton12Click);
    press(&TMainForm1::ToolButton13Click);
    // ToolButton12 compiles and ToolButton13 links; each starts one tool.
    const auto r = runs();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].tool, "compiler");
    EXPECT_EQ(r[1].tool, "linker");
    for (const ToolRun &run : r) {
        // The DIR.HED path is the only argument, and the tool runs in the folder the editor was
        // started in.
        EXPECT_EQ(run.arguments, QStringList{dirHed});
        EXPECT_EQ(run.workingFolder, canonical(startFolder));
    }
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(BuildTest, RunStartsTheDecoderInTheGameFolderAndComesBack)
{
    // The cases are: an existing game folder, which is passed and entered; the root; a bare name,
    // with no argument and the start folder; and a missing folder, which is passed but cannot be
    // entered, so the decoder runs in the start folder.
    const struct
    {
        QString archive;
        QString argument;      // "" for none
        QString workingFolder;
    } cases[] = {
        {game + "/01_SA.ALD", game, canonical(game)},
        {"/XX_SA.ALD", "/", "/"},
        {"01_SA.ALD", "", canonical(startFolder)},
        {root + "/なし/01_SA.ALD", root + "/なし", canonical(startFolder)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archive.toStdString());
        QFile::remove(log);
        writeDirHed(c.archive);
        press(&TMainForm1::ToolButton14Click);
        const auto r = runs();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].tool, "decoder");
        EXPECT_EQ(r[0].arguments, c.argument.isEmpty() ? QStringList() : QStringList{c.argument});
        EXPECT_EQ(r[0].workingFolder, c.workingFolder);
        // After each run the editor is back in its start folder.
        EXPECT_EQ(canonical(QDir::currentPath()), canonical(startFolder));
    }
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(BuildTest, RunReadsDirHedAnewEachTime)
{
    press(&TMainForm1::ToolButton14Click);
    writeDirHed("/XX_SA.ALD");
    press(&TMainForm1::ToolButton14Click);
    const auto r = runs();
    ASSERT_EQ(r.size(), 2u);
    // The first run used the archive SetUp wrote and the second the rewritten one, so DIR.HED is
    // not cached.
    EXPECT_EQ(r[0].arguments, QStringList{game});
    EXPECT_EQ(r[1].arguments, QStringList{"/"});
}

TEST_F(BuildTest, CompileLinkRunEndsAtTheFirstStepThatFailsAndSaysSo)
{
    // Tools that run the fake tool as it is and then fail in their own way,
    // so that the log still names the step.
    const auto failing = [&](const char *name, const char *how) {
        // The wrapper is named "<tool> failing". It runs the fake tool with the same arguments, so
        // the log still records the step, and then runs how.
        const QString path = tools + QLatin1String(name) + QStringLiteral(" failing");
        // The tool path is double-quoted because the tools folder name contains spaces.
        testenv::writeFile(path, QByteArray("#!/bin/sh\n\"") + (tools + name).toUtf8() + "\" \"$@\"\n" + how + "\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    };
    const struct
    {
        const char *name;
        // A pointer to the form member that holds the tool's path, so each case can swap just that
        // one path.
        QString TMainForm1::*tool;
        QString replacement;
        QStringList ran;
        QString told; // the band's last line; "" when all three ran
    } cases[] = {
        {"all succeed", nullptr, {}, {"compiler", "linker", "decoder"}, ""},
        {"a compiler that exits with 3", &TMainForm1::CompilerPath, failing("compiler", "exit 3"), {"compiler"},
         "■ コンパイルが失敗したため、後の手順 (リンカ、実行) は行っていません"},
        {"a compiler that does not exist", &TMainForm1::CompilerPath, tools + "なし", {},
         "■ コンパイルが失敗したため、後の手順 (リンカ、実行) は行っていません"},
        {"a linker that crashes", &TMainForm1::LinkerPath, failing("linker", "kill -SEGV $$"),
         {"compiler", "linker"}, "■ リンカが失敗したため、後の手順 (実行) は行っていません"},
    };
    // A compiler that does not exist runs nothing yet gives the same message as one that fails. A
    // linker killed by a signal counts as failing too.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        // The path is saved and restored around the press, so the next case starts with working
        // tools.
        const QString kept = c.tool ? form.*c.tool : QString();
        if (c.tool)
            form.*c.tool = c.replacement;
        press(&TMainForm1::ToolButton15Click);
        if (c.tool)
            form.*c.tool = kept;
        const auto r = runs();
        QStringList ran;
        for (const ToolRun &run : r)
            ran << run.tool;
        EXPECT_EQ(ran, c.ran);
        // The band is the kit output text split into lines; its last line carries the final
        // report.
        const QStringList band = form.KitOutput->toPlainText().split(u'\n');
        if (c.told.isEmpty()) {
            EXPECT_FALSE(form.KitOutput->toPlainText().contains(QStringLiteral("後の手順")));
            // When all steps succeed, the decoder runs last, with the game folder as argument and
            // as working folder.
            EXPECT_EQ(r.back().arguments, QStringList{game});
            EXPECT_EQ(r.back().workingFolder, canonical(game));
        } else {
            EXPECT_EQ(band.last(), c.told);
        }
    }
    // After every case the start folder is back, no message was shown and no busy cursor is left
    // behind.
    EXPECT_EQ(canonical(QDir::currentPath()), canonical(startFolder));
    EXPECT_TRUE(seam->calls().empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BuildTest, ASingleStepThatFailsHasNoStepsToLeaveOut)
{
    // Set only around this press, so the other tests' tools are unaffected.
    qputenv("FAKE_TOOL_EXIT", "3");
    press(&TMainForm1::ToolButton12Click);
    qunsetenv("FAKE_TOOL_EXIT");
    // A lone step that fails reports only its exit code, with no line about steps left out.
    EXPECT_EQ(form.KitOutput->toPlainText().split(u'\n').last(), QStringLiteral("■ 終了コード 3"));
}

TEST_F(BuildTest, AButtonDoesNothingWithoutItsToolOrDirHed)
{
    using Handler = void (TMainForm1::*)();
    // Each case empties one path that the handler needs. None of the ten presses may start a tool
    // or show anything.
    const struct
    {
        Handler handler;
        QString TMainForm1::*emptied;
    } cases[] = {
        {&TMainForm1::ToolButton12Click, &TMainForm1::DirHedPath},
        {&TMainForm1::ToolButton12Click, &TMainForm1::CompilerPath},
        {&TMainForm1::ToolButton13Click, &TMainForm1::DirHedPath},
        {&TMainForm1::ToolButton13Click, &TMainForm1::LinkerPath},
        {&TMainForm1::ToolButton14Click, &TMainForm1::DirHedPath},
        {&TMainForm1::ToolButton14Click, &TMainForm1::DecoderPath},
        {&TMainForm1::ToolButton15Click, &TMainForm1::DirHedPath},
        {&TMainForm1::ToolButton15Click, &TMainForm1::CompilerPath},
        {&TMainForm1::ToolButton15Click, &TMainForm1::LinkerPath},
        {&TMainForm1::ToolButton15Click, &TMainForm1::DecoderPath},
    };
    for (const auto &c : cases) {
        const QString kept = form.*c.emptied;
        form.*c.emptied = QString();
        press(c.handler);
        // Restored before the next case, so each case lacks only the one path under test.
        form.*c.emptied = kept;
    }
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(BuildTest, TheToolButtonsRunTheirHandlers)
{
    form.DirHedPath.clear();
    // Timer1Timer refreshes the buttons' state. Compile stays enabled without DIR.HED, yet
    // clicking it starts nothing.
    form.Timer1Timer();
    EXPECT_TRUE(form.ToolButton12->isEnabled());
    form.ToolButton12->click();
    EXPECT_TRUE(runs().empty());

    form.DirHedPath = dirHed;
    const std::pair<QToolButton *, QStringList> buttons[] = {
        {form.ToolButton12, {"compiler"}},
        {form.ToolButton13, {"linker"}},
        {form.ToolButton14, {"decoder"}},
        {form.ToolButton15, {"compiler", "linker", "decoder"}},
    };
    for (const auto &[button, tools] : buttons) {
        QFile::remove(log);
        form.Timer1Timer();
        // Clicking the real buttons checks that they are connected to their handlers, not only
        // that the handlers work.
        button->click();
        QStringList ran;
        for (const ToolRun &run : runs())
            ran << run.tool;
        EXPECT_EQ(ran, tools);
    }
}

TEST_F(BuildTest, AnUnreadableDirHedIsReportedAndTheDecoderDoesNotRun)
{
    // Compile and link only pass the DIR.HED path on, so they still run; Run has to read the file
    // and stops here.
    QFile::remove(dirHed);
    press(&TMainForm1::ToolButton15Click);
    const auto r = runs();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].tool, "compiler");
    EXPECT_EQ(r[1].tool, "linker");
    // Exactly one error message, and it names DIR.HED.
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    EXPECT_TRUE(seam->messages()[0].text.contains(dirHed));
    EXPECT_EQ(canonical(QDir::currentPath()), canonical(startFolder));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
