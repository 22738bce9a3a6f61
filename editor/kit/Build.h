#pragma once

#include "Process.h"

#include <QList>
#include <QString>
#include <QStringList>

// Compiling, linking and running the game with the kit's own tools. The
// editor builds nothing itself: it hands DIR.HED to the compiler and the
// linker and starts the decoder in the archive's folder, waiting for each.
namespace build {

struct Tools
{
    QString compiler;
    QString linker;
    QString decoder;
    QString dirHed; // the project's base header DIR.HED
};

enum class Step { Compile, Link, Run };

// The tool a step starts; empty when the kit names none.
QString toolOf(Step step, const Tools &tools);

// A button does something only when its tools and DIR.HED are all set.
bool canRun(const QList<Step> &steps, const Tools &tools);

// The archive the linker writes: the third line after the last line that is
// exactly "#NL"; empty when there is none.
QString archivePathOf(const QStringList &dirHedLines);

// The folder the game runs in: the archive path without its last component
// and without a trailing separator, except that a root keeps its separator.
// A path without a folder gives the empty text.
QString gameFolderOf(const QString &archivePath);

// Who is shown what the tools say and may stop them: the kit output pane.
// Nothing else the build decides rests on it.
class ToolWatcher
{
public:
    virtual ~ToolWatcher() = default;
    // A button's steps are about to run; until buildEnded, the editor takes
    // no input but the watcher's own way to stop the build.
    virtual void buildStarted() = 0;
    virtual void buildEnded() = 0;
    // Asked while a tool runs: true ends it, and the steps after it do not run.
    virtual bool stopRequested() = 0;
    virtual void toolStarted(const QString &tool, const QString &argument, const QString &workingFolder) = 0;
    // Output as it comes; an empty chunk is a quiet moment (process::OutputReceiver).
    virtual void toolOutput(const QByteArray &chunk) = 0;
    virtual void toolEnded(const process::Outcome &outcome) = 0;
    // A step failed, so the steps after it (never empty) were not run.
    virtual void stepsLeftOut(Step failed, const QList<Step> &notRun) = 0;
};

// A step succeeded when its tool ran and exited with status 0.
bool succeeded(const process::Outcome &outcome);

// "コンパイル", "リンカ", "実行": the buttons' own names for the steps.
QString nameOf(Step step);

// Compiler and linker: the tool with DIR.HED as its one argument, in the
// current working folder.
process::Outcome runTool(const QString &tool, const QString &dirHed, ToolWatcher &watcher);

// Reads DIR.HED anew, changes into the game folder, runs the decoder with
// that folder as its argument, and restores the working folder. Throws Error
// when DIR.HED cannot be read; the decoder then does not run.
process::Outcome runGame(const QString &decoder, const QString &dirHed, ToolWatcher &watcher);

// The kit's decompiler (vesk-decompile GAMEFOLDER PROJECTFOLDER) run as a
// build of its own, its progress shown by the watcher.
process::Outcome runDecompiler(const QString &decompiler, const QString &gameFolder, const QString &projectFolder,
                               ToolWatcher &watcher);

// Runs the steps one after the other, each after the previous tool has ended
// with success: a tool that cannot start, crashes, exits with a non-zero
// status or is stopped ends the build, so that a failed build never goes on
// to link or run what an earlier build left. Does nothing when canRun() is
// false. True when every step succeeded.
bool run(const QList<Step> &steps, const Tools &tools, ToolWatcher &watcher);

} // namespace build
