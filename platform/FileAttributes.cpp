#include "FileAttributes.h"

#include "AtomicFile.h"
#include "Error.h"
#include "Folders.h"
#include "XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace files {

bool isReadOnly(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return (info.st_mode & S_IWUSR) == 0;
}

void clearReadOnly(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0 || (info.st_mode & S_IWUSR) != 0)
        return;
    if (::chmod(native.constData(), (info.st_mode & 07777) | S_IWUSR) != 0)
        throw Error::cannotWrite(path, errno);
}

// Per user and private: the add-ins keep work files here that no other user
// may prepare or read, unlike a shared folder in /tmp.
QString windowsFolder()
{
    const QString folder = xdg::dataHome() + QStringLiteral("/vesk/windows/");
    atomicfile::makeFolder(folder, 0700);
    return folder;
}

QString tempDir()
{
    const QString folder = windowsFolder() + QStringLiteral("Temp/Pixa/");
    atomicfile::makeFolder(folder, 0700);
    return folder;
}

QString shortName(const QString &path)
{
    return path;
}

QString findIgnoringCase(const QString &path)
{
    if (QFileInfo(path).isFile())
        return path;
    const QString folder = folders::folderOf(path), name = folders::fileNameOf(path);
    const QStringList entries = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                    .entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    return {};
}

} // namespace files
