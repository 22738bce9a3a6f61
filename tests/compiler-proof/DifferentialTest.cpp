// vesk-compile against the open compiler of the language on projects made
// at random: both accept or both refuse, and what both accept compiles to
// the same pages. vesk-compile runs without the open compiler on its PATH,
// so the pages compared are our own compiler's.
#include "Differential.h"
#include "Mutation.h"
#include "ProjectGenerator.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace compilerproof;

namespace compilerproof {
// The version in a test's name as the compiler names it.
void PrintTo(Version version, std::ostream *out)
{
    *out << versionName(version);
}
} // namespace compilerproof

namespace {

constexpr uint32_t kSeeds = 150;
// Projects that went wrong told in full; the rest are counted.
constexpr int kDifferencesTold = 3;

class GeneratedProjects : public testing::TestWithParam<Version>
{
};

TEST_P(GeneratedProjects, CompileAlikeAndTheValidOnesAreAccepted)
{
    const Compilers compilers = Compilers::ofThisBuild();
    if (!compilers.haveOpenCompiler())
        GTEST_SKIP() << "the open compiler is not at " << compilers.openCompiler.toStdString();
    const Version version = GetParam();
    int wrong = 0;
    for (const SeedRun &run : runSeeds(version, 1, kSeeds, compilers, QStringLiteral(VESK_PROOF_FOLDER))) {
        if (!run.wentWrong() || ++wrong > kDifferencesTold)
            continue;
        ADD_FAILURE() << (run.mutated ? "the mutant of " : "") << "the project of version " << versionName(version)
                      << " seed " << run.seed << ": "
                      << (run.generatorFailed() ? "the open compiler refuses it: " + run.verdict.openReport
                                                : run.verdict.difference)
                             .toStdString()
                      << "\nkept in " << run.folder.toStdString();
    }
    EXPECT_EQ(wrong, 0) << "projects on which the compilers differ or that the open compiler refuses";
}

INSTANTIATE_TEST_SUITE_P(Versions, GeneratedProjects, testing::ValuesIn(kVersions),
                         [](const testing::TestParamInfo<Version> &info) {
                             return "System" + QString::fromLatin1(versionName(info.param)).remove(u'.').toStdString();
                         });

TEST(ProjectGenerator, ASeedGivesOneProjectAndItsMutant)
{
    for (Version version : kVersions) {
        const Project once = generateProject(7, version), again = generateProject(7, version);
        EXPECT_EQ(once.compilerHeader, again.compilerHeader);
        EXPECT_EQ(once.sources, again.sources);
        EXPECT_NE(generateProject(8, version).sources[0].bytes, once.sources[0].bytes);
        EXPECT_EQ(mutateProject(once, 3).sources, mutateProject(once, 3).sources);
        EXPECT_NE(mutateProject(once, 3).sources, once.sources);
    }
}

} // namespace

// The comparison catches a compiler that is wrong: the stand-in kit tool in
// place of vesk-compile, refusing, or accepting and leaving no object or a
// wrong one.
TEST(Comparison, TellsWhereACompilerIsWrong)
{
    Compilers compilers = Compilers::ofThisBuild();
    if (!compilers.haveOpenCompiler())
        GTEST_SKIP() << "the open compiler is not at " << compilers.openCompiler.toStdString();
    compilers.veskCompile = testenv::fixtures() + QStringLiteral("/fake-tool");
    const auto project = [](const char *source) {
        return Project{Version::System35, "#SYSTEM35\r\na.adv\r\n", {{"a.adv", source}}};
    };
    const QString folder = testenv::freshFolder(QStringLiteral("比較 表"));
    const struct
    {
        const char *source;
        const char *exitStatus;
        const char *writes; // in the project's folder
        const char *told;   // "" for no difference
    } cases[] = {
        {"!V:1!\r\n", "1", "", "the open compiler accepts, vesk-compile refuses"},
        {"!V:1!\r\n", "0", "", "vesk-compile left no object for a.adv"},
        {"!V:1!\r\n", "0", "/obj/a.sco", "page 1 (a.adv) differs: at byte 0x0 the open compiler has 53, vesk-compile 77"},
        {"!V:W!\r\n", "0", "/obj/a.sco", "the open compiler refuses, vesk-compile accepts: a.adv line 1 column 4: Undefined variable 'W'"},
        {"!V:W!\r\n", "1", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source + std::string(" exit ") + c.exitStatus + " " + c.writes);
        qputenv("FAKE_TOOL_EXIT", c.exitStatus);
        qputenv("FAKE_TOOL_OUTPUT", *c.writes ? (folder + QLatin1String(c.writes)).toUtf8() : QByteArray());
        const Verdict verdict = compareCompilers(project(c.source), folder, compilers);
        const QString told = QString::fromUtf8(c.told);
        EXPECT_EQ(verdict.difference.left(told.size()), told) << verdict.difference.toStdString();
        EXPECT_EQ(verdict.difference.isEmpty(), told.isEmpty());
    }
    qunsetenv("FAKE_TOOL_EXIT");
    qunsetenv("FAKE_TOOL_OUTPUT");
}
