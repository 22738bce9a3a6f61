#pragma once

#include "ProjectGenerator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// The open compiler's verdict alone, the project laid out as above: whether
// it accepts the project, and its report.
Verdict openCompilerVerdict(const Project &project, const QString &folder, const QString &openCompiler);

// The sources of a compiler header as the open compiler reads it: the lines
// of its #SYSTEM35 section without comments and blanks; an empty line takes
// no page.
QStringList compilerHeaderEntries(const QByteArray &header);

// The value of "System" in Vesk.ini that chooses the kit of a version.
QString systemSetting(Version version);

} // namespace compilerproof
