#pragma once

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

// Reading what tests/fixtures/fake-tool recorded.
namespace faketool {

struct Run
{
    QString program;
    QStringList arguments;
    QString workingFolder;
};

inline QString scriptPath()
{
    return testenv::fixtures() + QStringLiteral("/fake-tool");
}

// A copy of the fake tool at `path` (folders created), executable.
inline QString installAt(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    QFile::copy(scriptPath(), path);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner
                                    | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

inline QList<Run> runs(const QString &logPath)
{
    QList<Run> result;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QString text = QString::fromUtf8(file.readAll());
    Run run;
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(QLatin1String("program=")))
            run = Run{line.mid(8), {}, {}};
        else if (line.startsWith(QLatin1String("arg[")))
            run.arguments << line.mid(line.indexOf(u'=') + 1);
        else if (line.startsWith(QLatin1String("cwd=")))
            run.workingFolder = line.mid(4);
        else if (line == QLatin1String("end"))
            result << run;
    }
    return result;
}

// For programs we do not wait for: polls until the log has `count` runs, at
// most about 30 seconds.
inline QList<Run> waitForRuns(const QString &logPath, qsizetype count)
{
    for (int i = 0; i < 300 && runs(logPath).size() < count; ++i)
        QThread::msleep(100);
    return runs(logPath);
}

} // namespace faketool
