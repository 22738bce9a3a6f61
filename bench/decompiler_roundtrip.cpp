// The long run of the decompiler's proof: for every seed of a range and every
// version asked, the generated project built into a game by the open
// compiler, made into a project by vesk-decompile and built again by
// vesk-compile and vesk-link; counts of the games that came back the same
// and the seeds of those that did not (their folders kept for inspection).
//
//   decompiler_roundtrip FIRST LAST [3.5|3.6|3.8]... [--keep FOLDER]
#include "RoundTrip.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

using namespace compilerproof;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QString keep = QDir::tempPath() + QStringLiteral("/decompiler-roundtrip");
    std::vector<Version> versions;
    std::vector<uint32_t> range;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--keep") && i + 1 < arguments.size())
            keep = arguments[++i];
        else if (a.contains(QLatin1Char('.'))) {
            for (Version v : kVersions)
                if (a == QLatin1String(versionName(v)))
                    versions.push_back(v);
        } else
            range.push_back(a.toUInt());
    }
    const Tools tools = Tools::ofThisBuild();
    if (range.size() != 2 || range[0] > range[1] || !tools.haveOpenToolchain()) {
        std::fprintf(stderr, "usage: decompiler_roundtrip FIRST LAST [3.5|3.6|3.8]... [--keep FOLDER]\n"
                             "(needs the open toolchain at %s)\n",
                     qPrintable(tools.openCompiler));
        return 2;
    }
    if (versions.empty())
        versions.assign(std::begin(kVersions), std::end(kVersions));

    bool allSame = true;
    for (Version version : versions) {
        int same = 0, refused = 0;
        std::vector<uint32_t> differed;
        for (const SeedRoundTrip &run : roundTripSeeds(version, range[0], range[1], tools, keep)) {
            if (!run.result.openAccepted)
                ++refused;
            else if (run.result.difference.isEmpty())
                ++same;
            else
                differed.push_back(run.seed);
            if (run.wentWrong())
                std::printf("  %s: %s\n", qPrintable(run.folder), qPrintable(run.result.difference));
        }
        std::printf("System %s, seeds %u to %u: %u games; built again the same %d, differed %zu, "
                    "refused by the open compiler %d\n",
                    versionName(version), range[0], range[1], range[1] - range[0] + 1, same, differed.size(), refused);
        std::fflush(stdout);
        allSame = allSame && differed.empty() && refused == 0;
    }
    return allSame ? 0 : 1;
}
