#include "Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <csignal>
#include <unistd.h>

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

// A child that has not started yet: the resolved program with its
// arguments, in workingFolder, reading nothing.
void prepare(QProcess &child, const QString &path, const QStringList &arguments, const QString &workingFolder)
{
    child.setProgram(path);
    child.setArguments(arguments);
    if (!workingFolder.isEmpty())
        child.setWorkingDirectory(workingFolder);
    child.setStandardInputFile(QProcess::nullDevice());
}

// How often a quiet program's receiver hears from us, in milliseconds.
constexpr int kQuietTick = 100;
// How long a stopped program's group has to end before it is killed.
constexpr int kStopGraceMs = 1000;

// The program and whatever it starts, so that stopping reaches them all.
void stopGroup(QProcess &child)
{
    const pid_t group = pid_t(child.processId());
    if (group <= 0)
        return;
    // Should the group be gone already, the program alone is asked.
    if (::kill(-group, SIGTERM) != 0)
        child.terminate();
    if (!child.waitForFinished(kStopGraceMs) && ::kill(-group, SIGKILL) != 0)
        child.kill();
    child.waitForFinished(-1);
    ::kill(-group, SIGKILL);
}

} // namespace

bool runAndWait(const QString &program, const QString &argument, const QString &workingFolder)
{
    Running child(program, argument, workingFolder);
    if (!child.started())
        return false;
    child.waitForEnd(-1);
    // The tool's errors still reach the terminal we were started from.
    const QByteArray errors = child.takeStandardError();
    std::fwrite(errors.constData(), 1, size_t(errors.size()), stderr);
    return true;
}

Running::Running(const QString &program, const QString &argument, const QString &workingFolder)
    : m_child(std::make_unique<QProcess>())
{
    const QString path = resolveProgram(program);
    if (path.isEmpty())
        return;
    prepare(*m_child, path, argumentList(argument), workingFolder);
    m_child->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_child->setChildProcessModifier([] { setpgid(0, 0); });
    m_child->start();
    m_started = m_child->waitForStarted(-1);
}

Running::~Running()
{
    if (m_started && !hasEnded())
        stop();
}

bool Running::started() const
{
    return m_started;
}

bool Running::waitForEnd(int milliseconds)
{
    if (m_started && !hasEnded())
        m_child->waitForFinished(milliseconds);
    return hasEnded();
}

bool Running::hasEnded() const
{
    return !m_started || m_child->state() == QProcess::NotRunning;
}

void Running::stop()
{
    stopGroup(*m_child);
}

Outcome Running::outcome() const
{
    if (!m_started || !hasEnded())
        return {};
    if (m_child->exitStatus() == QProcess::CrashExit)
        return {Outcome::End::Crashed, 0};
    return {Outcome::End::Exited, m_child->exitCode()};
}

QByteArray Running::takeStandardError()
{
    return m_child->readAllStandardError();
}

Outcome runAndCollect(const QString &program, const QString &argument, const QString &workingFolder,
                      const OutputReceiver &receive, const StopCheck &stopWanted)
{
    return runAndCollect(program, argumentList(argument), workingFolder, receive, stopWanted);
}

Outcome runAndCollect(const QString &program, const QStringList &arguments, const QString &workingFolder,
                      const OutputReceiver &receive, const StopCheck &stopWanted)
{
    const QString path = resolveProgram(program);
    if (path.isEmpty())
        return {};
    QProcess child;
    prepare(child, path, arguments, workingFolder);
    // One channel keeps errors beside the output lines they belong to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] { setpgid(0, 0); });
    child.start();
    if (!child.waitForStarted(-1))
        return {};
    while (child.state() != QProcess::NotRunning) {
        if (stopWanted && stopWanted()) {
            stopGroup(child);
            receive(child.readAll());
            return {Outcome::End::Stopped, 0};
        }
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
