// The long run of the compiler's proof: for every seed of a range and every
// version asked, a generated project and its mutant compiled by the open
// compiler and by vesk-compile, with counts of what they agreed on and the
// seeds where they did not (their projects kept for inspection).
//
//   compiler_differential FIRST LAST [3.5|3.6|3.8]... [--open-only] [--path PATH] [--vesk PROGRAM]
//                         [--keep FOLDER]
//
// --open-only runs the open compiler alone: how many generated projects it
// accepts (all of them, or the generator is wrong) and how many mutants it
// refuses. --path gives vesk-compile another PATH (by default one without
// the open compiler's folder), --vesk another program in its place (a build
// of vesk-compile elsewhere). Projects that differ stay in FOLDER
// (by default compiler-differential in the temporary folder).
#include "Differential.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

using namespace compilerproof;

namespace {

struct Counts
{
    int compared = 0;
    int openAccepted = 0;
    int bothAccepted = 0; // with the same pages
    int bothRefused = 0;
    std::vector<uint32_t> differed;
    std::vector<uint32_t> openRefusedValid;

    void add(const SeedRun &run, bool openOnly)
    {
        ++compared;
        openAccepted += run.verdict.openAccepted;
        if (run.generatorFailed())
            openRefusedValid.push_back(run.seed);
        if (openOnly)
            return;
        if (!run.verdict.difference.isEmpty())
            differed.push_back(run.seed);
        else if (run.verdict.openAccepted)
            ++bothAccepted;
        else
            ++bothRefused;
    }
};

std::string seedList(const std::vector<uint32_t> &seeds)
{
    std::string text;
    for (size_t i = 0; i < seeds.size() && i < 50; ++i)
        text += " " + std::to_string(seeds[i]);
    return seeds.size() > 50 ? text + " …" : text;
}

void print(const char *what, const Counts &c, bool openOnly)
{
    std::printf("  %s projects: %d; the open compiler accepted %d, refused %d (%.1f%%)\n", what, c.compared,
                c.openAccepted, c.compared - c.openAccepted,
                c.compared ? 100.0 * (c.compared - c.openAccepted) / c.compared : 0.0);
    if (!c.openRefusedValid.empty())
        std::printf("    generated projects the open compiler refused, seeds:%s\n", seedList(c.openRefusedValid).c_str());
    if (openOnly)
        return;
    std::printf("    agreed: %d (both accepted, identical pages %d; both refused %d); differed: %zu\n",
                c.bothAccepted + c.bothRefused, c.bothAccepted, c.bothRefused, c.differed.size());
    if (!c.differed.empty())
        std::printf("    differed, seeds:%s\n", seedList(c.differed).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    Compilers compilers = Compilers::ofThisBuild();
    QString keep = QDir::tempPath() + QStringLiteral("/compiler-differential");
    bool openOnly = false;
    std::vector<Version> versions;
    std::vector<uint32_t> range;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--open-only"))
            openOnly = true;
        else if (a == QLatin1String("--path") && i + 1 < arguments.size())
            compilers.veskPath = arguments[++i];
        else if (a == QLatin1String("--vesk") && i + 1 < arguments.size())
            compilers.veskCompile = arguments[++i];
        else if (a == QLatin1String("--keep") && i + 1 < arguments.size())
            keep = arguments[++i];
        else if (a.contains(QLatin1Char('.'))) {
            for (Version v : kVersions)
                if (a == QLatin1String(versionName(v)))
                    versions.push_back(v);
        } else
            range.push_back(a.toUInt());
    }
    if (range.size() != 2 || range[0] > range[1]) {
        std::fprintf(stderr, "usage: compiler_differential FIRST LAST [3.5|3.6|3.8]... [--open-only] [--path PATH] "
                             "[--vesk PROGRAM] [--keep FOLDER]\n");
        return 2;
    }
    if (versions.empty())
        versions.assign(std::begin(kVersions), std::end(kVersions));

    bool allAgreed = true;
    for (Version version : versions) {
        Counts valid, mutated;
        for (const SeedRun &run : runSeeds(version, range[0], range[1], compilers, keep, openOnly)) {
            (run.mutated ? mutated : valid).add(run, openOnly);
            if (run.wentWrong())
                std::printf("  %s: %s\n", qPrintable(run.folder),
                            qPrintable(run.verdict.difference.isEmpty() ? run.verdict.openReport.section(u'\n', 0, 0)
                                                                        : run.verdict.difference));
        }
        std::printf("System %s, seeds %u to %u:\n", versionName(version), range[0], range[1]);
        print("generated", valid, openOnly);
        print("mutated", mutated, openOnly);
        std::fflush(stdout);
        allAgreed = allAgreed && valid.openRefusedValid.empty() && valid.differed.empty() && mutated.differed.empty();
    }
    return allAgreed ? 0 : 1;
}
