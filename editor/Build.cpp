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

// The editor waits for each tool without processing events; the cursor is
// the one sign that it is busy.
void runWaiting(const QString &tool, const QString &argument, const QString &workingFolder)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The window system learns of the cursor only when we pass through the
    // event loop; user input stays queued, so no second build can start.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    process::runAndWait(tool, argument, workingFolder);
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

void runTool(const QString &tool, const QString &dirHed)
{
    runWaiting(tool, dirHed, QDir::currentPath());
}

void runGame(const QString &decoder, const QString &dirHed)
{
    const QString gameFolder = gameFolderOf(archivePathOf(header::readLines(dirHed)));
    const QString previous = QDir::currentPath();
    // An empty or missing game folder leaves the working folder as it is.
    if (!gameFolder.isEmpty())
        QDir::setCurrent(gameFolder);
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    runWaiting(decoder, gameFolder, QDir::currentPath());
}

void run(const QList<Step> &steps, const Tools &tools)
{
    if (!canRun(steps, tools))
        return;
    for (Step step : steps) {
        if (step == Step::Run)
            runGame(tools.decoder, tools.dirHed);
        else
            runTool(toolOf(step, tools), tools.dirHed);
    }
}

} // namespace build
