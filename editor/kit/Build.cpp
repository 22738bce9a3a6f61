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

// The editor waits for each tool and takes no input meanwhile; the cursor
// and the watcher's pane are the signs that it is busy.
void runWaiting(const QString &tool, const QString &argument, const QString &workingFolder,
                ToolWatcher &watcher)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The window system learns of the cursor only when we pass through the
    // event loop; user input stays queued, so no second build can start.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    watcher.toolStarted(tool, argument, workingFolder);
    watcher.toolEnded(process::runAndCollect(tool, argument, workingFolder,
                                             [&](const QByteArray &chunk) { watcher.toolOutput(chunk); }));
}

} // namespace

QString toolOf(Step step, const Tools &tools)
{
    switch (step) {
    case Step::Compile: return tools.compiler;
    case Step::Link: return tools.linker;
    case Step::Run: return tools.decoder;
    }
    return {};
}

bool canRun(const QList<Step> &steps, const Tools &tools)
{
    if (tools.dirHed.isEmpty())
        return false;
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

void runTool(const QString &tool, const QString &dirHed, ToolWatcher &watcher)
{
    runWaiting(tool, dirHed, QDir::currentPath(), watcher);
}

void runGame(const QString &decoder, const QString &dirHed, ToolWatcher &watcher)
{
    const QString gameFolder = gameFolderOf(archivePathOf(header::readLines(dirHed)));
    const QString previous = QDir::currentPath();
    // An empty or missing game folder leaves the working folder as it is.
    if (!gameFolder.isEmpty())
        QDir::setCurrent(gameFolder);
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    runWaiting(decoder, gameFolder, QDir::currentPath(), watcher);
}

void run(const QList<Step> &steps, const Tools &tools, ToolWatcher &watcher)
{
    if (!canRun(steps, tools))
        return;
    watcher.buildStarted();
    for (Step step : steps) {
        if (step == Step::Run)
            runGame(tools.decoder, tools.dirHed, watcher);
        else
            runTool(toolOf(step, tools), tools.dirHed, watcher);
    }
}

} // namespace build
