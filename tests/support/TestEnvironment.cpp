/*
 * Provides file helpers for tests, all based on one temporary home folder per process that is
 * created on first use. freshFolder makes uniquely named subfolders under that home, and the read
 * and write helpers fail the running test rather than throw.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace testenv {

namespace {
QTemporaryDir &homeDir()
{
    // The folder is created on the first call and removed when the process exits.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vesk-test-XXXXXX"));
    return dir;
}
} // namespace

QString home()
{
    return homeDir().path();
}

QString freshFolder(const QString &name)
{
    // An 8-character random suffix keeps repeated calls with the same name from sharing a folder.
    QString path = home() + QStringLiteral("/") + name + QStringLiteral("-")
                   + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}

unsigned modeOf(const QString &path)
{
    struct stat st;
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // When the file cannot be opened, the test is marked failed and the result is empty.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    file.write(bytes);
}

QString fixtures()
{
    return QStringLiteral(VESK_FIXTURES_DIR);
}

} // namespace testenv
