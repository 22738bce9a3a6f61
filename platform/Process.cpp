#include "Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace process {

namespace {

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The program file to start, or "" when there is none. A relative path is
// taken against our own working folder, not the child's, as Windows does.
QString resolveProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    if (!program.contains(u'/'))
        return findAddIn(program);
    return QFileInfo(program).absoluteFilePath();
}

// A tool is called with one argument; an empty one is no argument at all, as
// on a Windows command line that ends after the program's name.
QStringList argumentList(const QString &argument)
{
    return argument.isEmpty() ? QStringList() : QStringList{argument};
}

} // namespace

bool runAndWait(const QString &program, const QString &argument, const QString &workingFolder)
{
    const QString path = resolveProgram(program);
    if (path.isEmpty())
        return false;
    QProcess child;
    child.setProgram(path);
    child.setArguments(argumentList(argument));
    if (!workingFolder.isEmpty())
        child.setWorkingDirectory(workingFolder);
    // The tool talks to the terminal we were started from, if any; nothing
    // of its output is collected in memory.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start();
    if (!child.waitForStarted(-1))
        return false;
    child.waitForFinished(-1);
    return true;
}

void startDetached(const QString &program, const QString &argument)
{
    const QString path = resolveProgram(program);
    if (path.isEmpty())
        return;
    QProcess::startDetached(path, argumentList(argument));
}

QString findAddIn(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    if (fileName.contains(u'/'))
        return isExecutableFile(fileName) ? QFileInfo(fileName).absoluteFilePath() : QString();
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    folders << QDir::currentPath();
    for (const QString &folder : folders) {
        const QString candidate = QDir(folder).filePath(fileName);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return QStandardPaths::findExecutable(fileName);
}

} // namespace process
