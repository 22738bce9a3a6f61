#pragma once

#include <QString>
#include <QStringList>

// The engine that runs a game under the debugger: the SDL2 engine of System
// 3.x, whose "-debug_dap" makes it a debug adapter on its standard input and
// output. Debian's own xsystem35 is an older engine of the same name without
// a debugger; the two are told apart by the options "-h" lists.
namespace debugengine {

// True when the program runs and lists the debugger's option "-debug".
bool hasDebugger(const QString &program);

struct Found
{
    QString program;   // "" when none was found
    QString problem;   // why not, in words for the author
};

// The engine set in the settings when there is one (it must have the
// debugger), else the first "xsystem35" on PATH or in the games folders that
// has it.
Found find(const QString &configured);

// How the engine starts as a debug adapter, drawing its texts in this
// TrueType font. Never "-texthook print": game text on standard output
// would break the protocol's stream.
QStringList adapterArguments(const QString &font);

// The name under which the engine's debug symbols know a page: the
// compiler header's entry with "/" between folders.
QString sourceNameOf(const QString &compilerHeaderEntry);

} // namespace debugengine
