// The open kit's compiler run as the editor runs it: with DIR.HED, in the
// editor's working folder, over a stand-in for the free compiler.
#include "Codec.h"
#include "Compiling.h"
#include "HeaderFile.h"
#include "KitRun.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// A project as the new-project command lays it out: sources and headers in
// src/, objects in obj/, the game in game/; run from the folder `work`.
struct Project
{
    QString folder = testenv::freshFolder(QStringLiteral("コンパイル 表"));
    QString src = folder + QStringLiteral("/src/");
    QString obj = folder + QStringLiteral("/obj/");
    QString work = folder + QStringLiteral("/作業/");
    QString dirHed = folder + QStringLiteral("/DIR.HED");
    QString archive = folder + QStringLiteral("/game/TESTSA.ALD");

    explicit Project(const QStringList &entries = {QStringLiteral("main.adv"), QString(), QStringLiteral("sub/二.adv")})
    {
        for (const QString &f : {src + QStringLiteral("sub"), obj, work, folder + QStringLiteral("/game")})
            QDir().mkpath(f);
        header::writeLines(src + QStringLiteral("COMP.HED"), header::compilerHeaderLines(entries));
        QStringList objects;
        for (const QString &entry : entries)
            objects << (entry.isEmpty() ? entry : compiling::objectNameOf(entry));
        header::writeLines(obj + QStringLiteral("LINK.HED"), header::linkerHeaderLines(objects));
        header::writeLines(dirHed, header::dirHedLines({QStringLiteral("test"), src + QStringLiteral("COMP.HED"), src,
                                                        obj, obj + QStringLiteral("LINK.HED"), obj, archive}));
        source(QStringLiteral("main.adv"), QStringLiteral("'こんにちは'\r\nA\r\n"));
        source(QStringLiteral("sub/二.adv"), QStringLiteral("'二'\r\nA\r\n"));
    }
    void source(const QString &name, const QString &text) { testenv::writeFile(src + name, cp932::encode(text)); }
    QByteArray object(const QString &name) const { return testenv::readFile(obj + name); }
};

// vesk-compile (or a copy of it elsewhere) with the stand-in compiler on
// PATH, or with no compiler to be found.
KitRun compile(const Project &p, bool withCompiler = true, const QString &program = QStringLiteral(VESK_BIN_DIR "/vesk-compile"))
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), withCompiler ? QStringLiteral(VESK_FAKE_COMPILER_DIR ":/usr/bin:/bin")
                                                    : QStringLiteral("/usr/bin:/bin"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(p.work);
    process.start(program, {p.dirHed});
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

TEST(Compiler, LeavesAnObjectPerEntryAsTheLinkerHeaderNamesIt)
{
    Project p;
    const KitRun run = compile(p);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(p.object(QStringLiteral("main.sco")), "sys-ver=3.5\n" + cp932::encode(QStringLiteral("'こんにちは'\r\nA\r\n")));
    EXPECT_TRUE(p.object(QStringLiteral("sub/二.sco")).startsWith("sys-ver=3.5\n"));
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(p.obj).entryList(QDir::Files), (QStringList{QStringLiteral("LINK.HED"), QStringLiteral("main.sco")}));

    const KitRun link = KitRun::of("vesk-link", {p.dirHed});
    EXPECT_EQ(link.exitCode, 0) << link.errors.toStdString();
    EXPECT_TRUE(QFileInfo(p.archive).size() > 0);
}

TEST(Compiler, BuildsForTheEngineOfTheChosenKit)
{
    const struct
    {
        const char *system;   // "" for no settings file
        const char *version;
    } cases[] = {{"1", "3.5"}, {"2", "3.6"}, {"3", "3.8"}, {"", "3.5"}, {"0", "3.5"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.system);
        Project p;
        if (*c.system)
            SettingsFile(p.work).writeText(QStringLiteral("VESK"), QStringLiteral("System"), QString::fromLatin1(c.system));
        ASSERT_EQ(compile(p).exitCode, 0);
        EXPECT_TRUE(p.object(QStringLiteral("main.sco")).startsWith(QByteArray("sys-ver=") + c.version + "\n"));
    }
}

TEST(Compiler, AFailedCompileRemovesTheObjectsAndTellsThePlaceAsTheEditorCounts)
{
    Project p;
    ASSERT_EQ(compile(p).exitCode, 0);
    p.source(QStringLiteral("sub/二.adv"), QStringLiteral("'二'\r\n'ﾗﾝｽ ランス' @@:\r\n"));
    const KitRun run = compile(p);
    EXPECT_NE(run.exitCode, 0);
    // The column counts code page 932 bytes: ' ﾗﾝｽ (3) blank ランス (6) ' blank.
    const QString place = QDir::cleanPath(p.src + QStringLiteral("sub/二.adv")) + QStringLiteral(" line 2 column 14: unexpected '@'");
    EXPECT_TRUE(run.errors.startsWith(place + QStringLiteral("\n'ﾗﾝｽ ランス' @@:\n") + QString(13, u' ') + QStringLiteral("^\n")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("コンパイルに失敗しました"))) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(p.obj + QStringLiteral("main.sco")));
    EXPECT_FALSE(QFile::exists(p.obj + QStringLiteral("sub/二.sco")));
    // The link that follows says what is missing instead of packing old objects.
    const KitRun link = KitRun::of("vesk-link", {p.dirHed});
    EXPECT_NE(link.exitCode, 0);
    EXPECT_TRUE(link.errors.contains(QStringLiteral("main.sco"))) << link.errors.toStdString();
}

TEST(Compiler, ReportsAMissingCompilerOrHeaderInJapanese)
{
    // A copy of the program in a folder without the compiler beside it.
    const QString lonely = testenv::freshFolder(QStringLiteral("ひとり")) + QStringLiteral("/vesk-compile");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESK_BIN_DIR "/vesk-compile"), lonely));
    {
        Project p;
        const KitRun run = compile(p, false, lonely);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("xsys35c が見つかりません"))) << run.errors.toStdString();
    }
    const struct
    {
        const char *name;
        std::function<void(Project &)> spoil;
        const char *told;
    } cases[] = {
        {"no base header", [](Project &p) { QFile::remove(p.dirHed); }, "DIR.HED"},
        {"no #CANT", [](Project &p) { header::writeLines(p.dirHed, {QStringLiteral("#NAME"), QStringLiteral("x")}); }, "#CANT"},
        {"no compiler header", [](Project &p) { QFile::remove(p.src + QStringLiteral("COMP.HED")); }, "COMP.HED"},
        {"not a compiler header", [](Project &p) { header::writeLines(p.src + QStringLiteral("COMP.HED"), {QStringLiteral("main.adv")}); }, "#SYSTEM35"},
        {"a missing source", [](Project &p) { QFile::remove(p.src + QStringLiteral("main.adv")); }, "コンパイルに失敗しました"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        c.spoil(p);
        const KitRun run = compile(p);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.told))) << run.errors.toStdString();
    }
}

TEST(CompilerReport, ConvertsPlacesAndKeepsOtherLines)
{
    const struct
    {
        const char *output;
        const char *report;
    } cases[] = {
        {"a.adv line 3 column 11: undefined label 'x'\n'\xe3\x83\xa9\xe3\x83\xb3' @x:\r\n          ^\n",
         "/p/src/a.adv line 3 column 9: undefined label 'x'\n'\xe3\x83\xa9\xe3\x83\xb3' @x:\n        ^\n"},
        {"sub/b.adv line 1 column 1: Warning: ZU\nZU 1:\n^\n", "/p/src/sub/b.adv line 1 column 1: Warning: ZU\nZU 1:\n^\n"},
        {"a.adv line 2 column 4: cut short\n", "/p/src/a.adv line 2 column 4: cut short\n"},
        {"cannot open ./x.adv: No such file or directory\n", "cannot open ./x.adv: No such file or directory\n"},
        // Code page 932 from elsewhere comes out in UTF-8 too.
        {"\x83\x89\x83\x93\n", "\xe3\x83\xa9\xe3\x83\xb3\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compiling::reportOf(c.output, QStringLiteral("/p/src")), QByteArray(c.report)) << c.output;
}

// The free compiler itself, where it is installed: the object it leaves is
// the one it makes for the sample game.
TEST(Compiler, TheRealCompilerMakesTheSampleObject)
{
    const QString real = QStandardPaths::findExecutable(QStringLiteral("xsys35c"));
    if (real.isEmpty())
        GTEST_SKIP() << "xsys35c is not on PATH";
    Project p({QStringLiteral("main.adv")});
    QFile::remove(p.src + QStringLiteral("main.adv"));
    QFile::copy(testenv::fixtures() + QStringLiteral("/hello/main.adv"), p.src + QStringLiteral("main.adv"));
    QProcess process;
    process.setWorkingDirectory(p.work);
    process.start(QStringLiteral(VESK_BIN_DIR "/vesk-compile"), {p.dirHed});
    process.waitForFinished(60000);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(p.object(QStringLiteral("main.sco")), testenv::readFile(testenv::fixtures() + QStringLiteral("/hello/main.sco")));
}

} // namespace
