// vesk-compile against the open compiler of the language on projects made
// at random: both accept or both refuse, and what both accept compiles to
// the same pages. vesk-compile runs without the open compiler on its PATH,
// so the pages compared are our own compiler's.
#include "Differential.h"
#include "Mutation.h"
#include "ProjectGenerator.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace compilerproof;

namespace {

constexpr uint32_t kSeeds = 150;
// Differences told before the rest of a version's seeds are given up.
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
    int differences = 0;
    for (uint32_t seed = 1; seed <= kSeeds && differences < kDifferencesTold; ++seed) {
        const Project valid = generateProject(seed, version);
        const struct
        {
            const char *what;
            Project project;
        } cases[] = {{"valid", valid}, {"mutated", mutateProject(valid, seed)}};
        for (const auto &c : cases) {
            const QString name = QStringLiteral("%1 %2 seed %3").arg(QLatin1String(c.what), QLatin1String(versionName(version))).arg(seed);
            const QString folder = QStringLiteral(VESK_PROOF_FOLDER "/") + name;
            const Verdict verdict = compareCompilers(c.project, folder, compilers);
            const bool generatorFailed = c.project.sources == valid.sources && !verdict.openAccepted;
            if (verdict.difference.isEmpty() && !generatorFailed) {
                QDir(folder).removeRecursively();
                continue;
            }
            ++differences;
            ADD_FAILURE() << name.toStdString() << ": "
                          << (generatorFailed ? "the open compiler refuses a generated project: " + verdict.openReport
                                              : verdict.difference)
                                 .toStdString()
                          << "\nthe project is kept in " << folder.toStdString();
        }
    }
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
        ASSERT_EQ(once.sources.size(), again.sources.size());
        for (size_t i = 0; i < once.sources.size(); ++i)
            EXPECT_EQ(once.sources[i].bytes, again.sources[i].bytes);
        EXPECT_NE(generateProject(8, version).sources[0].bytes, once.sources[0].bytes);
        EXPECT_EQ(mutateProject(once, 3).sources, mutateProject(once, 3).sources);
        EXPECT_NE(mutateProject(once, 3).sources, once.sources);
    }
}

} // namespace
