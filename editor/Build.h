#pragma once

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

// Compiler and linker: the tool with DIR.HED as its one argument, in the
// current working folder.
void runTool(const QString &tool, const QString &dirHed);

// Reads DIR.HED anew, changes into the game folder, runs the decoder with
// that folder as its argument, and restores the working folder. Throws Error
// when DIR.HED cannot be read; the decoder then does not run.
void runGame(const QString &decoder, const QString &dirHed);

// Runs the steps one after the other, each after the previous tool has ended,
// whatever the tool did. Does nothing when canRun() is false.
void run(const QList<Step> &steps, const Tools &tools);

} // namespace build
