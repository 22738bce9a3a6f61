// The open kit's compiler run as the editor runs it: with DIR.HED, in the
// editor's working folder.
#include "Codec.h"
#include "HeaderFile.h"
#include "KitRun.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// An empty entry, which stands for an empty header line, stays empty so that LINK.HED keeps the
// same line positions as COMP.HED. Otherwise the text after the last dot is swapped for .sco, so
// "sub/二.adv" becomes "sub/二.sco". A name without a dot gets left(-1), which in Qt is the whole
// string, so ".sco" is simply appended.
QString objectNameOf(const QString &entry)
{
    return entry.isEmpty() ? entry : entry.left(entry.lastIndexOf(u'.')) + QStringLiteral(".sco");
}

// A project as the new-project command lays it out: sources and headers in
// src/, objects in obj/, the game in game/; run from the folder `work`.
struct Project
{
    // Members are initialised in declaration order, so folder must stay first: every path below is
    // built from it. The Japanese name with a space tests paths that are neither ASCII nor
    // blank-free.
    QString folder = testenv::freshFolder(QStringLiteral("コンパイル 表"));
    QString src = folder + QStringLiteral("/src/");
    QString obj = folder + QStringLiteral("/obj/");
    // The compiler runs here rather than in the project folder, so it can reach the sources and
    // objects only through the absolute paths that DIR.HED holds. choose() writes its settings
    // file here.
    QString work = folder + QStringLiteral("/作業/");
    QString dirHed = folder + QStringLiteral("/DIR.HED");
    QString archive = folder + QStringLiteral("/game/TESTSA.ALD");
    QString symbols = archive + QStringLiteral(".symbols");

    // The default entries put an empty line between two sources, so the empty-line handling is
    // exercised by every test that uses the default.
    explicit Project(const QStringList &entries = {QStringLiteral("main.adv"), QString(), QStringLiteral("sub/二.adv")})
    {
        // obj/sub is not made here, so the compiler itself must create the folder for sub/二.sco.
        for (const QString &f : {src + QStringLiteral("sub"), obj, work, folder + QStringLiteral("/game")})
            QDir().mkpath(f);
        header::writeLines(src + QStringLiteral("COMP.HED"), header::compilerHeaderLines(entries));
        QStringList objects;
        for (const QString &entry : entries)
            objects << objectNameOf(entry);
        // Objects are listed in entry order, empty lines included, so each object sits on the same
        // line as its source.
        header::writeLines(obj + QStringLiteral("LINK.HED"), header::linkerHeaderLines(objects));
        header::writeLines(dirHed, header::dirHedLines({QStringLiteral("test"), src + QStringLiteral("COMP.HED"), src,
                                                        obj, obj + QStringLiteral("LINK.HED"), obj, archive}));
        // main.adv calls 関数 and sub/二.adv defines it, so the call has to reach across pages. Both
        // files use CRLF line ends, as the kit's sources do.
        source(QStringLiteral("main.adv"), QStringLiteral("!V:0!\r\n'こんにちは'\r\nA\r\n~関数 1:\r\n"));
        source(QStringLiteral("sub/二.adv"), QStringLiteral("'二'\r\nA\r\n**関数 V:\r\n~0, V+1:\r\n"));
    }
    // Text is encoded to code page 932 before writing, because the compiler reads Shift-JIS bytes.
    void source(const QString &name, const QString &text) { testenv::writeFile(src + name, cp932::encode(text)); }
    QByteArray object(const QString &name) const { return testenv::readFile(obj + name); }
    void choose(const char *system) const
    {
        // Selects the engine through the System key of the VESK section. The mapping is "1" to
        // S351, "2" to S360 and "3" to S380, as BuildsForTheEngineOfTheChosenKit checks.
        SettingsFile(work).writeText(QStringLiteral("VESK"), QStringLiteral("System"), QString::fromLatin1(system));
    }
};

// Runs vesk-compile with DIR.HED as its only argument and waits for it for up to two minutes. A
// crash yields exit code -1, so it cannot pass for success or for exit code 1. Standard error is
// read as UTF-8.
KitRun compile(const Project &p)
{
    QProcess process;
    process.setWorkingDirectory(p.work);
    process.start(QStringLiteral(VESK_BIN_DIR "/vesk-compile"), {p.dirHed});
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(Compiler, LeavesAnObjectPerEntryAsTheLinkerHeaderNamesIt)
{
    Project p;
    const KitRun run = compile(p);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QByteArray main = p.object(QStringLiteral("main.sco"));
    // Page 0, named as listed; the call reaches the function on page 2 (the
    // second page, as the empty line takes no page) after its message and A.
    EXPECT_TRUE(main.startsWith(QByteArray("S351\x20\0\0\0", 8)));
    EXPECT_EQ(main.mid(12, 4), QByteArray("\0\0\0\0", 4));
    EXPECT_TRUE(main.endsWith(QByteArray("\x7E\x02\x00\x23\x00\x00\x00", 7))) << main.toHex(' ').toStdString();
    const QByteArray second = p.object(QStringLiteral("sub/二.sco"));
    // The second source is on the third header line, but it gets index 1 because the empty line
    // takes no page.
    EXPECT_EQ(second.mid(12, 4), QByteArray("\1\0\0\0", 4));
    // The name starts at byte 18 and uses backslashes. It is 10 bytes in code page 932: "sub\" is
    // 4, 二 is 2 and ".adv" is 4.
    EXPECT_EQ(second.mid(18, 10), cp932::encode(QStringLiteral("sub\\二.adv")));
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(p.obj).entryList(QDir::Files), (QStringList{QStringLiteral("LINK.HED"), QStringLiteral("main.sco")}));
    EXPECT_TRUE(testenv::readFile(p.symbols).startsWith("DSYM"));

    const KitRun link = KitRun::of("vesk-link", {p.dirHed});
    EXPECT_EQ(link.exitCode, 0) << link.errors.toStdString();
    EXPECT_TRUE(QFileInfo(p.archive).size() > 0);
}

// The sample game's page, as the open compiler made it.
TEST(Compiler, MakesTheSampleGamesPage)
{
    Project p({QStringLiteral("main.adv")});
    // The fixture replaces the default source, and the result must match the fixture's object byte
    // for byte.
    QFile::remove(p.src + QStringLiteral("main.adv"));
    QFile::copy(testenv::fixtures() + QStringLiteral("/hello/main.adv"), p.src + QStringLiteral("main.adv"));
    const KitRun run = compile(p);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(p.object(QStringLiteral("main.sco")), testenv::readFile(testenv::fixtures() + QStringLiteral("/hello/main.sco")));
}

TEST(Compiler, BuildsForTheEngineOfTheChosenKit)
{
    const struct
    {
        const char *system;   // "" for no settings file
        const char *magic;
        const char *message;  // of 'あい'
    } cases[] = {{"1", "S351", "\xB1\xB2"}, {"2", "S360", "\x82\xA0\x82\xA2"}, {"3", "S380", "\x2F\x21\x82\xA0\x82\xA2"},
                 {"", "S351", "\xB1\xB2"}, {"0", "S351", "\xB1\xB2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.system);
        Project p({QStringLiteral("main.adv")});
        p.source(QStringLiteral("main.adv"), QStringLiteral("'あい'\r\n"));
        // An empty system string means no settings file is written at all.
        if (*c.system)
            p.choose(c.system);
        ASSERT_EQ(compile(p).exitCode, 0);
        const QByteArray page = p.object(QStringLiteral("main.sco"));
        EXPECT_TRUE(page.startsWith(c.magic));
        EXPECT_EQ(page.mid(32, qstrlen(c.message)), QByteArray(c.message));
    }
}

// Every error of every page is told, each at its place with the column in
// code page 932 bytes as the editor counts; nothing is left to link.
TEST(Compiler, TellsEveryErrorAndLeavesNoObject)
{
    Project p;
    ASSERT_EQ(compile(p).exitCode, 0);
    // main.adv jumps to an undefined label and gives WW too few arguments. sub/二.adv reads an
    // unassigned variable and uses ZU.
    p.source(QStringLiteral("main.adv"), QStringLiteral("!V:0!\r\n'ﾗﾝｽ　ランス' @どこ:\r\nWW 1,2:\r\n~関数 1:\r\n"));
    p.source(QStringLiteral("sub/二.adv"), QStringLiteral("**関数 V:\r\n\t!V:未定義!\r\nZU 1:\r\n"));
    const KitRun run = compile(p);
    EXPECT_EQ(run.exitCode, 1);
    const QString main = QDir::cleanPath(p.src + QStringLiteral("main.adv"));
    const QString second = QDir::cleanPath(p.src + QStringLiteral("sub/二.adv"));
    const QString told = run.errors;
    const QStringList expected = {
        // ' ﾗﾝｽ (3) full-width blank (2) ランス (6) ' blank @ : the label at byte 16.
        main + QStringLiteral(" line 2 column 16: ラベル \"どこ\" はこのページにありません\n'ﾗﾝｽ　ランス' @どこ:\n") + QString(15, u' ') + QStringLiteral("^\n"),
        main + QStringLiteral(" line 3 column 7: 引数が足りません\n"),
        second + QStringLiteral(" line 2 column 5: 変数 '未定義' はどこでも代入されていません\n\t!V:未定義!\n\t   ^\n"),
        second + QStringLiteral(" line 3 column 1: 警告: ZU"),
    };
    // Each message is searched for after the previous hit, which checks that the messages come in
    // order. std::max stops a miss (-1) from sending the search back to the start.
    qsizetype from = 0;
    for (const QString &message : expected) {
        const qsizetype at = told.indexOf(message, from);
        EXPECT_GE(at, from) << message.toStdString() << "\nin\n" << told.toStdString();
        from = std::max(at, from);
    }
    // Four messages are printed but only three errors are counted, because the ZU line is a
    // warning.
    EXPECT_TRUE(told.contains(QStringLiteral("コンパイルに失敗しました（エラー 3 個）"))) << told.toStdString();
    EXPECT_FALSE(QFile::exists(p.obj + QStringLiteral("main.sco")));
    EXPECT_FALSE(QFile::exists(p.obj + QStringLiteral("sub/二.sco")));
    EXPECT_FALSE(QFile::exists(p.symbols));
    // The link that follows says what is missing instead of packing old objects.
    const KitRun link = KitRun::of("vesk-link", {p.dirHed});
    EXPECT_NE(link.exitCode, 0);
    EXPECT_TRUE(link.errors.contains(QStringLiteral("main.sco"))) << link.errors.toStdString();
}

TEST(Compiler, StopsTellingAfterAHundredErrors)
{
    // There are 150 lines, each reading a different unassigned variable. Only the first 100 are
    // printed, and the summary says "100 or more".
    Project p({QStringLiteral("main.adv")});
    QByteArray text;
    for (int i = 0; i < 150; ++i)
        text += "!V:X" + QByteArray::number(i) + "!\r\n";
    testenv::writeFile(p.src + QStringLiteral("main.adv"), text);
    const KitRun run = compile(p);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors.count(QStringLiteral("はどこでも代入されていません")), 100);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("エラー 100 個以上"))) << run.errors.right(200).toStdString();
}

// What no project should hold is told in Japanese, naming the file, with
// nothing else written and nothing left behind.
TEST(Compiler, RefusesBadProjectsInJapanese)
{
    const struct
    {
        const char *name;
        std::function<void(Project &)> spoil;
        // Each case spoils a fresh project. The compiler must then exit with 1, print the given
        // text, and leave neither main.sco nor the symbols file.
        const char *told;
    } cases[] = {
        {"no base header", [](Project &p) { QFile::remove(p.dirHed); }, "DIR.HED"},
        {"no #CANT", [](Project &p) { header::writeLines(p.dirHed, {QStringLiteral("#NAME"), QStringLiteral("x")}); }, "#CANT"},
        {"no compiler header", [](Project &p) { QFile::remove(p.src + QStringLiteral("COMP.HED")); }, "COMP.HED"},
        {"not a compiler header",
         [](Project &p) { header::writeLines(p.src + QStringLiteral("COMP.HED"), {QStringLiteral("main.adv")}); }, "#SYSTEM35"},
        {"a missing source", [](Project &p) { QFile::remove(p.src + QStringLiteral("main.adv")); },
         "COMP.HED\" の 2 行目: ファイル"},
        {"a page listed twice",
         [](Project &p) {
             header::writeLines(p.src + QStringLiteral("COMP.HED"),
                                header::compilerHeaderLines({QStringLiteral("main.adv"), QStringLiteral("MAIN.adv")}));
         },
         "の 3 行目: ソース \"MAIN.adv\" は 2 行目にもあります"},
        {"bytes that are no Shift-JIS",
         [](Project &p) { testenv::writeFile(p.src + QStringLiteral("main.adv"), "'\x82\xA0\x85\x40'\r\n"); },
         "main.adv line 1 column 4: Shift-JIS の文字ではないバイトがあります"},
        {"a label defined twice", [](Project &p) { p.source(QStringLiteral("main.adv"), QStringLiteral("*a:\r\n*a:\r\n")); },
         "line 2 column 2: ラベル \"a\" はこのページの 1 行で定義済みです"},
        {"a function defined twice",
         [](Project &p) { p.source(QStringLiteral("main.adv"), QStringLiteral("!V:0!\r\n**関数 V:\r\n")); },
         "関数 '関数' はすでに定義されています"},
        {"a call with too many arguments",
         [](Project &p) { p.source(QStringLiteral("main.adv"), QStringLiteral("!V:0!~関数 1, 2:\r\n")); },
         "line 1 column 13: ':' がありません"},
        {"an object folder that cannot be made",
         [](Project &p) {
             // A plain file named "file" sits where a folder would be needed, so folder/file/obj
             // can never be created. The LINK.HED fields are left empty.
             testenv::writeFile(p.folder + QStringLiteral("/file"), "x");
             header::writeLines(p.dirHed, header::dirHedLines({QStringLiteral("test"), p.src + QStringLiteral("COMP.HED"),
                                                               p.src, p.folder + QStringLiteral("/file/obj/"), QString(),
                                                               QString(), p.archive}));
         },
         "/file/obj/main.sco\" に書き込めません"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        c.spoil(p);
        const KitRun run = compile(p);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.told))) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(p.obj + QStringLiteral("main.sco")));
        EXPECT_FALSE(QFile::exists(p.symbols));
    }
}

// Sources no author writes by hand still end in a page or a message, never a
// crash: a line of 1 MiB, 10,000 nested blocks, an empty source.
TEST(Compiler, TakesExtremeSources)
{
    const struct
    {
        const char *name;
        QByteArray text;
        // The expected size of the object: a 32-byte header plus the body.
        int pageSize;
    } cases[] = {
        {"a line of 1 MiB", "'" + cp932::encode(QString(512 * 1024, u'あ')) + "'", 32 + 512 * 1024},
        {"10,000 nested blocks", "!V:0!" + QByteArray("{V:").repeated(10000) + "A" + QByteArray("}").repeated(10000),
         32 + 4 + 10000 * 7 + 1},
        // Short enough to be compiled on the process's own stack.
        {"1,000 nested brackets", "!V:" + QByteArray(1000, '(') + "1" + QByteArray(1000, ')') + "!", 32 + 4},
        {"an empty source", "", 32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Project p({QStringLiteral("main.adv")});
        testenv::writeFile(p.src + QStringLiteral("main.adv"), c.text);
        const KitRun run = compile(p);
        // Only the first 500 characters of the errors are shown, since a failure on these sources
        // could print very long lines.
        ASSERT_EQ(run.exitCode, 0) << run.errors.left(500).toStdString();
        EXPECT_EQ(p.object(QStringLiteral("main.sco")).size(), c.pageSize);
    }
}

} // namespace
