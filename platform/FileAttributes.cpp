#include "FileAttributes.h"

#include "AtomicFile.h"
#include "Error.h"
#include "Folders.h"
#include "XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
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
    atomicfile::makeFolder(folder, xdg::kPrivateFolderMode);
    return folder;
}

QString tempDir()
{
    const QString folder = windowsFolder() + QStringLiteral("Temp/Pixa/");
    atomicfile::makeFolder(folder, xdg::kPrivateFolderMode);
    return folder;
}

namespace {

struct Descriptor
{
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() { if (fd >= 0) ::close(fd); }
    int fd;
};

// 0 or the errno of the failed write; copy_file_range lets the kernel (or the
// file system, by sharing blocks) do the work without a trip through memory.
int copyContents(int from, int to)
{
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return 0;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break; // not between these two files: copy by hand
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put < 0)
                return errno;
            done += put;
        }
    }
}

} // namespace

void copyReplacing(const QString &source, const QString &target)
{
    const QFileInfo from(source), to(target);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return;
    Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        throw Error::cannotRead(source, errno);
    const QByteArray temporary = QFile::encodeName(target) + ".copy~";
    Descriptor out(::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.fd < 0)
        throw Error::cannotWrite(target, errno);
    int error = copyContents(in.fd, out.fd);
    // A copy keeps its file's modification time, as a copy on Windows does.
    struct stat status;
    if (error == 0 && ::fstat(in.fd, &status) == 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
        if (::futimens(out.fd, times) != 0)
            error = errno;
    }
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        throw Error::cannotWrite(target, error);
    }
}

QString shortName(const QString &path)
{
    return path;
}

} // namespace files
