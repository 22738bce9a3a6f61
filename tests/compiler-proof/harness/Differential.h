#pragma once

#include "ProjectGenerator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One project compiled by the open compiler of the language and by our
// vesk-compile, and what they made of it compared.
namespace compilerproof {

struct Compilers
{
    QString openCompiler; // xsys35c
    QString veskCompile;  // build/bin/vesk-compile
    // The PATH vesk-compile runs with: without the open compiler's folder,
    // so that what compiles is our own compiler.
    QString veskPath = QStringLiteral("/usr/bin:/bin");

    // The open compiler beside the project, and our build's vesk-compile.
    static Compilers ofThisBuild();
    bool haveOpenCompiler() const;
};

struct Verdict
{
    bool openAccepted = false;
    bool veskAccepted = false;
    // Empty when the two agree: both refuse, or both accept with the same
    // pages (and the same debug symbols, when vesk-compile writes them).
    QString difference;
    QString openReport, veskReport; // their standard error
};

// Lays the project out in `folder` as the new-project command does (DIR.HED;
// sources and COMP.HED in src/; obj/ with LINK.HED; game/; the working
// folder 作業/ whose Vesk.ini chooses the kit of the project's version), runs
// the open compiler (into oracle/, with debug symbols) and vesk-compile
// DIR.HED, and compares.
Verdict compareCompilers(const Project &project, const QString &folder, const Compilers &compilers);

// Each project laid out in the folder of the same place and compared,
// several at once; the verdicts in the projects' order.
std::vector<Verdict> compareAll(const std::vector<Project> &projects, const QStringList &folders,
                                const Compilers &compilers);

// A generated project, or its mutant, and what the compilers made of it.
struct SeedRun
{
    uint32_t seed = 0;
    bool mutated = false;
    QString folder; // kept when something went wrong
    Verdict verdict;

    // The open compiler refused a project the generator made as valid.
    bool generatorFailed() const { return !mutated && !verdict.openAccepted; }
    bool wentWrong() const { return generatorFailed() || !verdict.difference.isEmpty(); }
};

// For every seed from first to last, the project generated for the version
// and its mutant, laid out in folders under keepIn and compared (with
// openOnly, given to the open compiler alone), several at once. The folders
// of runs that went right are removed. In the order of seeds, each seed's
// project before its mutant.
std::vector<SeedRun> runSeeds(Version version, uint32_t first, uint32_t last, const Compilers &compilers,
                              const QString &keepIn, bool openOnly = false);

// The sources of a compiler header as the open compiler reads it: the lines
// of its #SYSTEM35 section without comments and blanks; an empty line takes
// no page.
QStringList compilerHeaderEntries(const QByteArray &header);

// The version a verified sample was compiled for, from the command line its
// record holds, when that line asks nothing of the open compiler that
// vesk-compile does not ask too.
std::optional<Version> sampleVersion(const QString &commandLine);

// A file's bytes written whole (its folder made), or thrown; and read, empty
// when it cannot be.
void writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);

// The value of "System" in Vesk.ini that chooses the kit of a version.
QString systemSetting(Version version);

// A program run to its end (at most a minute): whether it succeeded, and its
// standard error. A null path keeps this process's PATH.
struct ProgramRun
{
    bool succeeded = false;
    QString report;
};
ProgramRun runProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
                      const QString &path = QString());

// Calls work(0) … work(count - 1) on a few threads at once.
void inParallel(size_t count, const std::function<void(size_t)> &work);

} // namespace compilerproof
