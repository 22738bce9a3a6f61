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

// A child that has not started yet: the resolved program with its one
// argument, in workingFolder, reading nothing.
void prepare(QProcess &child, const QString &path, const QString &argument, const QString &workingFolder)
{
    child.setProgram(path);
    child.setArguments(argumentList(argument));
    if (!workingFolder.isEmpty())
        child.setWorkingDirectory(workingFolder);
    child.setStandardInputFile(QProcess::nullDevice());
}

// How often a quiet program's receiver hears from us, in milliseconds.
constexpr int kQuietTick = 100;

} // namespace

bool runAndWait(const QString &program, const QString &argument, const QString &workingFolder)
{
    const QString path = resolveProgram(program);
    if (path.isEmpty())
        return false;
    QProcess child;
    prepare(child, path, argument, workingFolder);
    // The tool talks to the terminal we were started from, if any; nothing
    // of its output is collected in memory.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    if (!child.waitForStarted(-1))
        return false;
    child.waitForFinished(-1);
    return true;
}

Outcome runAndCollect(const QString &program, const QString &argument, const QString &workingFolder,
                      const OutputReceiver &receive)
{
    const QString path = resolveProgram(program);
    if (path.isEmpty())
        return {};
    QProcess child;
    prepare(child, path, argument, workingFolder);
    // One channel keeps errors beside the output lines they belong to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    if (!child.waitForStarted(-1))
        return {};
    while (child.state() != QProcess::NotRunning) {
        // A program that closed its output but runs on would make the read
        // wait return at once; waiting for its end keeps us from spinning.
        if (!child.waitForReadyRead(kQuietTick) && child.state() != QProcess::NotRunning)
            child.waitForFinished(kQuietTick);
        receive(child.readAll());
    }
    if (const QByteArray rest = child.readAll(); !rest.isEmpty())
        receive(rest);
    if (child.exitStatus() == QProcess::CrashExit)
        return {Outcome::End::Crashed, 0};
    return {Outcome::End::Exited, child.exitCode()};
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
