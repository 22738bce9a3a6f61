// vesk-decompile proven by the round trip: games built by the open toolchain
// from the hello fixture, the verified samples and generated projects are
// made into projects, built again by vesk-compile and vesk-link, and must
// give the same pages and the same resource archives.
#include "Codec.h"
#include "Differential.h"
#include "RoundTrip.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace compilerproof;

namespace compilerproof {
// The version in a test's name as the compiler names it (DifferentialTest.cpp).
void PrintTo(Version version, std::ostream *out);
} // namespace compilerproof

namespace {

// The last seed each version's generated-games test hands to roundTripSeeds, which starts at seed
// 1.
constexpr uint32_t kSeeds = 60;

// Gives an empty array when the file cannot be opened, so a missing output makes the byte
// comparisons below fail instead of throwing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tests remove this folder when their run agrees, so the files of a failing run stay there to
// be looked at.
QString keptIn(const QString &name)
{
    return QStringLiteral(VESK_PROOF_FOLDER "/") + name;
}

// A project of the compiler header and the sources it lists in `folder`.
Project projectIn(const QString &folder, const QString &header, Version version)
{
    // Header entries that are not files in `folder` get no source, while the header text is kept
    // whole. Names go back to code page 932 bytes, the form in which the header holds them.
    Project project;
    project.version = version;
    const QByteArray bytes = readAll(folder + QLatin1Char('/') + header);
    project.compilerHeader = bytes.toStdString();
    for (const QString &entry : compilerHeaderEntries(bytes))
        if (QFileInfo(folder + QLatin1Char('/') + entry).isFile())
            project.sources.push_back({cp932::encode(entry).toStdString(), readAll(folder + QLatin1Char('/') + entry).toStdString()});
    return project;
}

ResourceMember member(int volume, const char *name, int size, char fill)
{
    // `size` copies of `fill` with the first byte set to the name's first character: member(1,
    // "CG0001.PMS", 700, 'a') is 'C' followed by 699 'a'. size must be at least 1.
    QByteArray data(size, fill);
    data[0] = name[0];
    return {volume, QByteArray(name), data};
}

// The hello fixture with pictures over two volumes (one link number left
// free), music, waves and two files that are no archive.
Game helloGame()
{
    Game game{projectIn(testenv::fixtures() + QStringLiteral("/hello"), QStringLiteral("comp.hed"), Version::System35),
              {},
              {}};
    // The std::nullopt in second place leaves link number 2 free; the expected LINK.HED below
    // shows it as an empty line.
    game.resources.push_back({QStringLiteral("TGA.ALD"),
                              {member(1, "CG0001.PMS", 700, 'a'), std::nullopt, member(2, "CG0003.QNT", 300, 'b'),
                               member(1, "cg0004.bmp", 5000, 'c')}});
    game.resources.push_back({QStringLiteral("TMA.ALD"), {member(1, "BGM01.MID", 90, 'm')}});
    game.resources.push_back({QStringLiteral("TWA.ALD"), {member(1, "SE01.WAV", 44, 'w'), member(1, "SE02.WAV", 10, 'v')}});
    game.otherFiles = {{QStringLiteral("System3.ini"), QByteArrayLiteral("[System]\r\n")},
                       {QStringLiteral("readme.txt"), QByteArrayLiteral("hello\r\n")}};
    return game;
}

// Skips the test, rather than failing it, when the open toolchain is missing, naming the path it
// looked at.
#define REQUIRE_OPEN_TOOLCHAIN(tools)                                                                                  \
    if (!(tools).haveOpenToolchain())                                                                                  \
    GTEST_SKIP() << "the open toolchain is not at " << (tools).openCompiler.toStdString()

TEST(DecompilerRoundTrip, HelloGameWithItsResourcesBuildsAgainTheSame)
{
    const Tools tools = Tools::ofThisBuild();
    REQUIRE_OPEN_TOOLCHAIN(tools);
    const QString folder = keptIn(QStringLiteral("round trip hello"));
    const RoundTripResult result = roundTrip(helloGame(), folder, tools);
    // An ASSERT, so that when the rebuilt game differs, the file checks below are skipped and the
    // folder is kept.
    ASSERT_TRUE(result.difference.isEmpty()) << result.difference.toStdString() << "\nkept in " << folder.toStdString();
    // The pictures' folder, linker header and base header as vesk-link reads them.
    const QString project = folder + QStringLiteral("/proj/");
    // One CRLF-ended "volume,name" line per link number in order, with the free link 2 as an empty
    // line.
    EXPECT_EQ(readAll(project + QStringLiteral("TGA/LINK.HED")), "1,CG0001.PMS\r\n\r\n2,CG0003.QNT\r\n1,cg0004.bmp\r\n");
    // "#NL", then the paths of the link header, the pictures' folder and the archive to build, as
    // QFile::encodeName gives them, then "AUTO".
    EXPECT_EQ(readAll(project + QStringLiteral("TGA_DIR.HED")),
              "#NL\r\n" + QFile::encodeName(project) + "TGA/LINK.HED\r\n" + QFile::encodeName(project) + "TGA/\r\n" +
                  QFile::encodeName(project) + "game/TGA.ALD\r\nAUTO\r\n");
    EXPECT_EQ(readAll(project + QStringLiteral("game/readme.txt")), "hello\r\n");
    // System=1 is what systemSetting gives for System35, the hello game's version.
    EXPECT_EQ(readAll(project + QStringLiteral("Vesk.ini")), "[VESK]\r\nSystem=1\r\n");
    EXPECT_TRUE(cp932::decode(readAll(project + QStringLiteral("main.adv"))).contains(QStringLiteral("'こんにちは、世界'\r\nA\r\n")));
    QDir(folder).removeRecursively();
}

// A scenario whose second page asks for the second volume keeps its volumes.
TEST(DecompilerRoundTrip, ScenarioOverTwoVolumesKeepsThem)
{
    const Tools tools = Tools::ofThisBuild();
    REQUIRE_OPEN_TOOLCHAIN(tools);
    Project project;
    project.version = Version::System36;
    // compilerHeaderEntries reads only a #SYSTEM35 section, so this System36 project uses the same
    // tag; a.adv and b.adv become pages 1 and 2.
    project.compilerHeader = "#SYSTEM35\r\na.adv\r\nb.adv\r\n";
    project.sources = {{"a.adv", "!V:1!\r\n&1:\r\n"}, {"b.adv", "pragma ald_volume 2:\r\nR\r\n%0:\r\n"}};
    const QString folder = keptIn(QStringLiteral("round trip volumes"));
    const RoundTripResult result = roundTrip({project, {}, {}}, folder, tools);
    ASSERT_TRUE(result.difference.isEmpty()) << result.difference.toStdString() << "\nkept in " << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/proj/game/TSB.ALD")));
    EXPECT_EQ(readAll(folder + QStringLiteral("/proj/obj/TLINK.HED")), "1,a.sco\r\n2,b.sco\r\n");
    QDir(folder).removeRecursively();
}

TEST(DecompilerRoundTrip, ScenarioSamplesBuildAgainTheSame)
{
    const Tools tools = Tools::ofThisBuild();
    REQUIRE_OPEN_TOOLCHAIN(tools);
    const QDir samples(QStringLiteral(VESK_SCENARIO_SAMPLES));
    int proven = 0;
    for (const QString &name : samples.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QStringList record = QString::fromUtf8(readAll(samples.filePath(name) + QStringLiteral("/result.txt"))).split(u'\n');
        // A sample is rebuilt only when its record's first line is a command line that
        // sampleVersion accepts and its second line is rc=0. QStringList::value gives "" for a
        // missing line, so a short or absent result.txt is skipped.
        const std::optional<Version> version = sampleVersion(record.value(0));
        if (!version || record.value(1) != QLatin1String("rc=0"))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QString folder = keptIn(QStringLiteral("round trip sample ") + name);
        const RoundTripResult result =
            roundTrip({projectIn(samples.filePath(name), QStringLiteral("comp.hed"), *version), {}, {}}, folder, tools);
        // EXPECT rather than ASSERT lets the other samples run after one differs, and a differing
        // sample's folder is kept.
        EXPECT_TRUE(result.difference.isEmpty()) << result.difference.toStdString() << "\nkept in " << folder.toStdString();
        if (result.difference.isEmpty()) {
            ++proven;
            QDir(folder).removeRecursively();
        }
    }
    // More than 30 samples must be proven, so an empty or mostly skipped samples folder fails the
    // test.
    EXPECT_GT(proven, 30);
}

class GeneratedGames : public testing::TestWithParam<Version>
{
};

TEST_P(GeneratedGames, BuildAgainTheSame)
{
    const Tools tools = Tools::ofThisBuild();
    REQUIRE_OPEN_TOOLCHAIN(tools);
    int wrong = 0;
    // Every seed that went wrong is counted, but only the first three get their own failure
    // message with their difference and folder; the check below reports the count.
    for (const SeedRoundTrip &run : roundTripSeeds(GetParam(), 1, kSeeds, tools, QStringLiteral(VESK_PROOF_FOLDER))) {
        if (run.wentWrong() && ++wrong <= 3)
            ADD_FAILURE() << "seed " << run.seed << ": " << run.result.difference.toStdString() << "\nkept in "
                          << run.folder.toStdString();
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, GeneratedGames, testing::ValuesIn(kVersions),
                         [](const testing::TestParamInfo<Version> &info) {
                             // Named "System" plus the version name without its dot, so "3.5"
                             // gives System35.
                             return "System" + QString::fromLatin1(versionName(info.param)).remove(u'.').toStdString();
                         });

// The comparison of games sees a page, a member's bytes and a member's name
// that differ: the hello game against a copy of it with one archive taken
// from a game built otherwise.
TEST(DecompilerRoundTrip, ComparisonTellsWhereGamesDiffer)
{
    const Tools tools = Tools::ofThisBuild();
    REQUIRE_OPEN_TOOLCHAIN(tools);
    const QString base = keptIn(QStringLiteral("round trip comparison"));
    // Round-trips a game under base/name, ignoring the result, and returns that build's game/
    // folder with a trailing slash.
    const auto built = [&](const QString &name, const Game &game) {
        roundTrip(game, base + QLatin1Char('/') + name, tools);
        return base + QLatin1Char('/') + name + QStringLiteral("/game/");
    };
    const QString hello = built(QStringLiteral("hello"), helloGame());
    // Copies the hello game's files, takes one archive from `game`, and compares the copy with the
    // hello game. The copy folder is emptied and the archive removed before copying, because
    // QFile::copy does not overwrite an existing file.
    const auto helloWith = [&](const QString &game, const QString &archive) {
        const QString copy = base + QStringLiteral("/copy/");
        QDir(copy).removeRecursively();
        QDir().mkpath(copy);
        for (const QString &name : QDir(hello).entryList(QDir::Files))
            QFile::copy(hello + name, copy + name);
        QFile::remove(copy + archive);
        QFile::copy(game + archive, copy + archive);
        return compareGames(hello, copy).toStdString();
    };
    Game otherPage = helloGame();
    // One more line A in the first source, whose page the expected message names main.sco, makes
    // that page one byte longer: 136 against 137.
    otherPage.project.sources[0].bytes += "A\r\n";
    Game otherBytes = helloGame();
    // members[3] is cg0004.bmp, whose byte 9 was 'c'; changing it to 'x' gives a difference at 0x9
    // with both sizes 5000.
    otherBytes.resources[0].members[3]->data[9] = 'x';
    Game otherName = helloGame();
    // resources[1] is TMA.ALD; the member's bytes stay the same, so the comparison reports only
    // the name.
    otherName.resources[1].members[0]->name = "BGM02.MID";
    // The hello game compared with its own archive must give no difference.
    EXPECT_EQ(helloWith(hello, QStringLiteral("TSA.ALD")), "");
    EXPECT_EQ(helloWith(built(QStringLiteral("page"), otherPage), QStringLiteral("TSA.ALD")),
              "TSA.ALD link 1 (main.sco) differs from byte 0x8 (sizes 136 and 137)");
    EXPECT_EQ(helloWith(built(QStringLiteral("bytes"), otherBytes), QStringLiteral("TGA.ALD")),
              "TGA.ALD link 4 (cg0004.bmp) differs from byte 0x9 (sizes 5000 and 5000)");
    EXPECT_EQ(helloWith(built(QStringLiteral("name"), otherName), QStringLiteral("TMA.ALD")),
              "TMA.ALD link 1 is named BGM02.MID, the original BGM01.MID");
    QDir(base).removeRecursively();
}

} // namespace
