/*
 * Runs the kit's tools (compiler, linker and decoder) one after another for a build, reporting to
 * a ToolWatcher as they go. run first checks with canRun that every step has a tool and that a
 * header file is set. It wraps the whole run in buildStarted and buildEnded, and stops at the
 * first step that does not exit with 0. Each tool goes through runWaiting, which shows a busy
 * cursor, passes output and stop checks to the watcher, and restores the cursor when it returns.
 * The game step also switches the working folder to the game's folder, found from the header file,
 * and switches back afterwards.
 */
#include "Build.h"

#include "Folders.h"
#include "HeaderFile.h"
#include "Process.h"

#include <QDir>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>

namespace build {

namespace {

// The editor waits for each tool and takes no input but the watcher's stop
// meanwhile; the cursor and the watcher's pane are the signs that it is busy.
process::Outcome runWaiting(const QString &tool, const QStringList &arguments, const QString &workingFolder,
                            ToolWatcher &watcher)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    // The guard restores the cursor on every way out of this function.
    auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The window system learns of the cursor only when we pass through the
    // event loop.
    QCoreApplication::processEvents();
    watcher.toolStarted(tool, arguments.join(u' '), workingFolder);
    const process::Outcome outcome = process::runAndCollect(
        tool, arguments, workingFolder, [&](const QByteArray &chunk) { watcher.toolOutput(chunk); },
        [&] { return watcher.stopRequested(); });
    watcher.toolEnded(outcome);
    return outcome;
}

} // namespace

QString toolOf(Step step, const Tools &tools)
{
    switch (step) {
    case Step::Compile: return tools.compiler;
    case Step::Link: return tools.linker;
    case Step::Run: return tools.decoder;
    }
    // Reached only for a value outside the three steps, which has no tool.
    return {};
}

bool canRun(const QList<Step> &steps, const Tools &tools)
{
    if (tools.dirHed.isEmpty())
        return false;
    // An empty step list still passes as long as dirHed is set.
    for (Step step : steps)
        if (toolOf(step, tools).isEmpty())
            return false;
    return true;
}

QString archivePathOf(const QStringList &dirHedLines)
{
    QString archive;
    for (int i = 0; i < dirHedLines.size(); ++i)
        if (dirHedLines[i] == QLatin1String("#NL"))
            archive = header::lineAt(dirHedLines, i + 3);
    return archive;
}

QString gameFolderOf(const QString &archivePath)
{
    QString folder = folders::folderOf(archivePath);
    if (!folder.isEmpty() && !folders::isRoot(folder))
        folder.chop(1);
    return folder;
}

process::Outcome runTool(const QString &tool, const QString &dirHed, ToolWatcher &watcher)
{
    return runWaiting(tool, {dirHed}, QDir::currentPath(), watcher);
}

process::Outcome runGame(const QString &decoder, const QString &dirHed, ToolWatcher &watcher)
{
    const QString gameFolder = gameFolderOf(archivePathOf(header::readLines(dirHed)));
    const QString previous = QDir::currentPath();
    // An empty or missing game folder leaves the working folder as it is.
    if (!gameFolder.isEmpty())
        QDir::setCurrent(gameFolder);
    // Restores the previous working folder however runWaiting returns.
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    return runWaiting(decoder, gameFolder.isEmpty() ? QStringList() : QStringList{gameFolder}, QDir::currentPath(),
                      watcher);
}

bool succeeded(const process::Outcome &outcome)
{
    // A crash or a stop counts as a failure even if its exit code reads 0.
    return outcome.end == process::Outcome::End::Exited && outcome.exitCode == 0;
}

QString nameOf(Step step)
{
    switch (step) {
    case Step::Compile: return QStringLiteral("コンパイル");
    case Step::Link: return QStringLiteral("リンカ");
    case Step::Run: return QStringLiteral("実行");
    }
    return {};
}

process::Outcome runDecompiler(const QString &decompiler, const QString &gameFolder, const QString &projectFolder,
                               ToolWatcher &watcher)
{
    watcher.buildStarted();
    auto ended = qScopeGuard([&] { watcher.buildEnded(); });
    return runWaiting(decompiler, {gameFolder, projectFolder}, QDir::currentPath(), watcher);
}

bool run(const QList<Step> &steps, const Tools &tools, ToolWatcher &watcher)
{
    // Refused before buildStarted, so the watcher sees no build at all.
    if (!canRun(steps, tools))
        return false;
    watcher.buildStarted();
    auto ended = qScopeGuard([&] { watcher.buildEnded(); });
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step step = steps[i];
        const process::Outcome outcome = step == Step::Run ? runGame(tools.decoder, tools.dirHed, watcher)
                                                           : runTool(toolOf(step, tools), tools.dirHed, watcher);
        if (succeeded(outcome))
            continue;
        // A stop is the user's own doing and says so already.
        if (outcome.end != process::Outcome::End::Stopped && i + 1 < steps.size())
            watcher.stepsLeftOut(step, steps.mid(i + 1));
        return false;
    }
    return true;
}

} // namespace build
