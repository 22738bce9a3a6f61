/*
 * Implements the atomicfile functions on raw POSIX calls. Both replace and LockedFile::replace go
 * through replaceWithMode, which writes a mkostemp file beside the target, sets its mode, fsyncs,
 * closes and renames it over the target, unlinking the temporary on failure. LockedFile
 * flock-locks the file, rechecks that the locked descriptor is still the named file, then reads
 * it; failures carry their errno in Error.
 */
#include "AtomicFile.h"

#include "Error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Reads to the end; throws as a read failure of `path`.
QByteArray readAll(int fd, const QString &path)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // A read interrupted by a signal returns -1 with EINTR and is retried; zero bytes means
        // end of file.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return bytes;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Error::cannotRead(path, errno);
        }
        bytes.append(buffer, n);
    }
}

void writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A bare errno is thrown so replaceWithMode can catch it and handle it like the errno
            // of its later steps.
            throw errno;
        }
        data += n;
        left -= n;
    }
}

mode_t umaskValue()
{
    // The umask can only be read by setting it, so it is set to 0 and restored; with 022, replace
    // turns 0666 into 0644.
    const mode_t old = ::umask(0);
    ::umask(old);
    return old;
}

// Temporary file beside the target, then rename: the target is never seen
// half written.
void replaceWithMode(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QByteArray pattern = nativePath(path) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw Error::cannotWrite(path, errno);
    int failure = 0;
    try {
        writeAll(fd, bytes);
    } catch (int e) {
        failure = e;
    }
    // Each step runs only while nothing has failed, so failure keeps the first errno.
    if (failure == 0 && ::fchmod(fd, mode) != 0)
        failure = errno;
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    // Close runs even after a failure so the descriptor is not left open.
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(pattern.constData(), nativePath(path).constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(pattern.constData());
        throw Error::cannotWrite(path, failure);
    }
}

} // namespace

void makeFolder(const QString &folder, mode_t mode)
{
    const QByteArray native = nativePath(folder);
    // Walks each prefix up to a slash, then the whole path; starting the search at 1 skips a
    // leading slash, so "/a/b" tries "/a" then "/a/b".
    for (qsizetype slash = native.indexOf('/', 1); ; slash = native.indexOf('/', slash + 1)) {
        const QByteArray level = slash < 0 ? native : native.left(slash);
        struct stat existing;
        const bool present = ::stat(level.constData(), &existing) == 0 && S_ISDIR(existing.st_mode);
        // EEXIST is tolerated because another process may create the level between the stat and
        // the mkdir.
        if (!level.isEmpty() && !present && ::mkdir(level.constData(), mode) != 0 && errno != EEXIST)
            throw Error::cannotWrite(folder, errno);
        if (slash < 0)
            break;
    }
    // A final stat confirms the whole path is a directory, catching a last level that exists but
    // is not one.
    struct stat info;
    if (::stat(native.constData(), &info) != 0)
        throw Error::cannotWrite(folder, errno);
    if (!S_ISDIR(info.st_mode))
        throw Error::cannotWrite(folder, ENOTDIR);
}

QByteArray readIfExists(const QString &path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        throw Error::cannotRead(path, errno);
    }
    try {
        QByteArray bytes = readAll(fd, path);
        ::close(fd);
        return bytes;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

void replace(const QString &path, const QByteArray &bytes, mode_t newFileMode)
{
    struct stat info;
    const mode_t mode = ::stat(nativePath(path).constData(), &info) == 0
                            ? info.st_mode & 07777
                            : newFileMode & ~umaskValue();
    replaceWithMode(path, bytes, mode);
}

void removeIfExists(const QString &path)
{
    if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
        throw Error::cannotWrite(path, errno);
}

LockedFile::LockedFile(const QString &path)
    : m_path(path)
{
    const QByteArray native = nativePath(path);
    // A writer renames a new file over the one we may be waiting on; once we
    // hold the lock, make sure it is still the file the name points to.
    for (;;) {
        m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0)
            throw Error::cannotWrite(path, errno);
        int result;
        do
            result = ::flock(m_fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int e = errno;
            ::close(m_fd);
            throw Error::cannotWrite(path, e);
        }
        struct stat held, named;
        // A failed stat, such as when the name was removed meanwhile, also counts as a mismatch
        // and retries.
        if (::fstat(m_fd, &held) == 0 && ::stat(native.constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // The locked file's permission bits are kept for replace, which gives them to the new
            // file.
            m_mode = held.st_mode & 07777;
            break;
        }
        ::close(m_fd);
    }
    try {
        m_contents = readAll(m_fd, path);
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

// Closing the descriptor also releases the flock.
LockedFile::~LockedFile()
{
    ::close(m_fd);
}

void LockedFile::replace(const QByteArray &bytes)
{
    replaceWithMode(m_path, bytes, m_mode);
    // contents() then reports the bytes just written instead of those read when locking.
    m_contents = bytes;
}

} // namespace atomicfile
