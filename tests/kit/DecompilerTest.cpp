// vesk-decompile on game folders it must refuse or read in part: a clear
// Japanese error and nothing left behind, or a project that still builds
// the same pages, with what could not be said as statements named.
#include "Ald.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace ald = engine::ald;

struct ToolRun
{
    int exitCode = -1;
    QString output, errors;
};

ToolRun runTool(const char *program, const QStringList &arguments, const QString &workingFolder = QString())
{
    QProcess process;
    process.setWorkingDirectory(workingFolder.isEmpty() ? QDir::tempPath() : workingFolder);
    process.start(QStringLiteral(VESK_BIN_DIR "/") + QLatin1String(program), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    testenv::writeFile(path, bytes);
}

// A page as the compiler writes one: its header for name and index, then
// the body.
QByteArray page(const QByteArray &name, uint32_t index, const QByteArray &body, const char *magic = "S351")
{
    const auto u32 = [](uint32_t v) {
        const char bytes[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    const uint32_t headerLength = uint32_t(18 + name.size() + 15) / 16 * 16;
    QByteArray bytes = QByteArray(magic, 4) + u32(headerLength) + u32(headerLength + uint32_t(body.size())) + u32(index) +
                       QByteArray(1, char(name.size())) + QByteArray(1, '\0') + name;
    bytes.resize(headerLength, '\0');
    return bytes + body;
}

// An archive of the members (name, bytes), link numbers from 1, volume 1.
void writeArchive(const QString &path, const std::vector<std::pair<QByteArray, QByteArray>> &members)
{
    ald::Links links;
    for (const auto &[name, data] : members)
        links.push_back(ald::MemberToWrite{1, name.toStdString(), 1600000000,
                                           {reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())}});
    const std::vector<uint8_t> bytes = ald::volumeFile(links, 1);
    put(path, QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
}

// A valid little game: one page that sets a variable and waits.
QString littleGame(const QString &name)
{
    const QString game = testenv::freshFolder(name) + QStringLiteral("/game");
    writeArchive(game + QStringLiteral("/GAMESA.ALD"), {{"a.sco", page("a.adv", 0, "\x21\x80\x41\x7F\x41")}});
    return game;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

struct Refusal
{
    const char *what;
    std::function<void(const QString &game)> spoil;
    const char *said;
};

// Each game folder is refused with its reason, and the project folder that
// was asked for is not made.
TEST(Decompiler, RefusesWhatCannotBeAProjectAndLeavesNothing)
{
    const Refusal refusals[] = {
        {"no scenario", [](const QString &game) { QFile::remove(game + QStringLiteral("/GAMESA.ALD")); },
         "シナリオのアーカイブ (*SA.ALD) がありません"},
        {"System 3.9",
         [](const QString &game) { put(game + QStringLiteral("/System39.ain"), "AINI"); },
         "System 3.9 のゲームです"},
        {"truncated archive",
         [](const QString &game) {
             QFile file(game + QStringLiteral("/GAMESA.ALD"));
             file.open(QIODevice::ReadWrite);
             file.resize(file.size() - 100);
         },
         "は壊れています"},
        {"forged archive",
         [](const QString &game) { put(game + QStringLiteral("/GAMESA.ALD"), QByteArray(512 + 16, 'x')); },
         "は壊れています"},
        {"not a page",
         [](const QString &game) { writeArchive(game + QStringLiteral("/GAMESA.ALD"), {{"a.sco", "MZ\x90\x00 not a page"}}); },
         "System 3.5 から 3.8 のページではありません"},
        {"broken pictures after a good scenario",
         [](const QString &game) { put(game + QStringLiteral("/GAMEGA.ALD"), QByteArray(300, '\0')); },
         "\"" VESK_BIN_DIR},  // replaced below by the archive's name
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        const QString game = littleGame(QStringLiteral("refused"));
        r.spoil(game);
        const QString project = QFileInfo(game).absolutePath() + QStringLiteral("/プロジェクト");
        const ToolRun run = runTool("vesk-decompile", {game, project});
        EXPECT_EQ(run.exitCode, 1);
        const QString said = QString::fromUtf8(r.said).startsWith(QLatin1Char('"'))
                                 ? QStringLiteral("GAMEGA.ALD\" は壊れています")
                                 : QString::fromUtf8(r.said);
        EXPECT_TRUE(run.errors.contains(said)) << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(project));
    }
}

TEST(Decompiler, WritesOnlyIntoAnEmptyProjectFolder)
{
    const QString game = littleGame(QStringLiteral("not empty"));
    const QString project = QFileInfo(game).absolutePath() + QStringLiteral("/project");
    put(project + QStringLiteral("/mine.txt"), "mine");
    const ToolRun run = runTool("vesk-decompile", {game, project});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("は空ではありません"))) << run.errors.toStdString();
    EXPECT_EQ(entriesOf(project), QStringList{QStringLiteral("mine.txt")});
    EXPECT_EQ(testenv::readFile(project + QStringLiteral("/mine.txt")), "mine");

    const ToolRun inside = runTool("vesk-decompile", {game, game + QStringLiteral("/proj")});
    EXPECT_EQ(inside.exitCode, 1);
    EXPECT_TRUE(inside.errors.contains(QStringLiteral("ゲームのフォルダの外に"))) << inside.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(game + QStringLiteral("/proj")));
}

// Names of pages and members that climb out of the project folder are
// written below it, and said.
TEST(Decompiler, KeepsNamesThatClimbOutInsideTheProject)
{
    const QString root = testenv::freshFolder(QStringLiteral("climb"));
    const QString game = root + QStringLiteral("/deep/game");
    writeArchive(game + QStringLiteral("/GAMESA.ALD"), {{"x.sco", page("..\\..\\x.adv", 0, "A")},
                                                        {"y.sco", page("/etc/y.adv", 1, "R")}});
    writeArchive(game + QStringLiteral("/GAMEGA.ALD"), {{"..\\..\\evil.pms", "evil"}, {"C:\\cg\\ok.pms", "ok"}});
    const QString project = root + QStringLiteral("/deep/project");
    const ToolRun run = runTool("vesk-decompile", {game, project});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(entriesOf(root), QStringList{QStringLiteral("deep")});
    EXPECT_EQ(entriesOf(root + QStringLiteral("/deep")), (QStringList{QStringLiteral("game"), QStringLiteral("project")}));
    EXPECT_EQ(testenv::readFile(project + QStringLiteral("/x.adv")), "A\r\n");
    EXPECT_EQ(testenv::readFile(project + QStringLiteral("/etc/y.adv")), "R\r\n");
    EXPECT_EQ(testenv::readFile(project + QStringLiteral("/GAMEGA/evil.pms")), "evil");
    EXPECT_EQ(testenv::readFile(project + QStringLiteral("/GAMEGA/ok.pms")), "ok");
    EXPECT_EQ(testenv::readFile(project + QStringLiteral("/GAMECOMP.HED")), "#SYSTEM35\r\nx.adv\r\netc/y.adv\r\n");
    EXPECT_TRUE(run.output.contains(QStringLiteral("ページ 1 のソース名 \"..\\..\\x.adv\" は \"x.adv\" にしました")))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("リンク番号 1 の名前 \"..\\..\\evil.pms\" は \"evil.pms\" にしました")))
        << run.output.toStdString();
}

// Bytes that no statement gives stay as number data: the page is named with
// the address, and the project builds the same page again.
TEST(Decompiler, KeepsBytesThatAreNoStatementAsData)
{
    const QString game = testenv::freshFolder(QStringLiteral("undecodable")) + QStringLiteral("/game");
    const QByteArray body("\x21\x80\x41\x7F\x01\x02\xFF\x00\x41\x40\x24\x00\x00\x00", 14);
    const QByteArray original = page("a.adv", 0, body);
    writeArchive(game + QStringLiteral("/GAMESA.ALD"), {{"a.sco", original}});
    const QString project = QFileInfo(game).absolutePath() + QStringLiteral("/project");
    const ToolRun run = runTool("vesk-decompile", {game, project});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("ページ 1: アドレス 0x0024 から 4 バイトは文として読めない")))
        << run.output.toStdString();
    // The jump into the data names a label there.
    EXPECT_EQ(testenv::readFile(project + QStringLiteral("/a.adv")).toStdString(),
              "!V0000:1!\r\n*L_0024:\r\n[1b, 2b, 255b, 00b]\r\nA\r\n@L_0024:\r\n");
    ASSERT_EQ(runTool("vesk-compile", {project + QStringLiteral("/DIR.HED")}, project).exitCode, 0);
    EXPECT_EQ(testenv::readFile(project + QStringLiteral("/obj/a.sco")), original);
}

// A disk that fills while the project is written: the write refused (here
// by a limit on the size of a file the tool may write) is told, and the
// project folder made so far is removed.
TEST(Decompiler, ADiskThatFillsLeavesNoProject)
{
    const QString game = littleGame(QStringLiteral("full disk"));
    put(game + QStringLiteral("/MOVIE.DAT"), QByteArray(256 * 1024, 'm'));
    const QString project = QFileInfo(game).absolutePath() + QStringLiteral("/project");
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\""),
                   QStringLiteral(VESK_BIN_DIR "/vesk-decompile"), game, project});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("MOVIE.DAT"))) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(project));
}

} // namespace
