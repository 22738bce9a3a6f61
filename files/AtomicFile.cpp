#include "AtomicFile.h"

#include "Error.h"
#include "LargeBlocks.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept
        : m_fd(other.release())
    {
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// errno of the failure, 0 when everything was read.
int readWhole(int fd, QByteArray &out)
{
    out.clear();
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        return EISDIR;
    // A regular file is read straight into a buffer of its size and one byte
    // more, to see its end; anything else, or a file that grows meanwhile,
    // into a buffer that grows.
    if (S_ISREG(st.st_mode) && st.st_size < std::numeric_limits<qsizetype>::max() / 2) {
        out.reserve(qsizetype(st.st_size) + 1);
        largeblocks::adviseHugePages(out.data(), std::size_t(out.capacity()));
    }
    for (;;) {
        const qsizetype used = out.size();
        if (out.capacity() == used)
            out.reserve(std::max(used + 65536, 2 * used));
        out.resize(out.capacity());
        const ssize_t got = ::read(fd, out.data() + used, std::size_t(out.size() - used));
        out.resize(used + std::max<ssize_t>(got, 0));
        if (got == 0)
            return 0;
        if (got < 0 && errno != EINTR)
            return errno;
    }
}

int writeWhole(int fd, QByteArrayView bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, at, size_t(left));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        at += put;
        left -= put;
    }
    return 0;
}

// A symbolic link stays a link: its target gets the new contents.
QByteArray followLinks(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.constData(), resolved))
        return QByteArray(resolved);
    return path;
}

QByteArray folderPart(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(std::max<qsizetype>(slash, 1));
}

// The copy being written lies beside the target, named after it.
QByteArray temporaryPrefix(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return '.' + target.mid(slash + 1) + '.';
}

constexpr char kTemporarySuffix[] = "XXXXXX";

// A writer that died between writing its copy and renaming it left the copy
// behind. Whoever holds the lock is the only writer, so any copy is such a one.
void removeLeftCopies(const QByteArray &target)
{
    const QByteArray prefix = temporaryPrefix(target);
    DIR *dir = ::opendir(folderPart(target).constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name.startsWith(prefix) && name.size() == prefix.size() + qsizetype(sizeof kTemporarySuffix) - 1)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A new file beside target, named after it, that only this call created;
// made with mode 0666 less the umask.
int createTemporary(const QByteArray &target, QByteArray &temporary)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray prefix = target.left(slash + 1) + temporaryPrefix(target);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        temporary = prefix;
        for (std::size_t i = 0; i + 1 < sizeof kTemporarySuffix; ++i)
            temporary += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

struct Ownership
{
    mode_t mode;
    uid_t owner;
    gid_t group;
};

// Pieces put one after another, gathered into writes of kBufferSize; a
// piece as large goes straight to the file.
class BufferedFile
{
public:
    // Thrown by put() when the file cannot be written.
    struct Failed
    {
        int error;
    };

    explicit BufferedFile(int fd) : m_fd(fd) { m_buffer.reserve(kBufferSize); }
    void put(QByteArrayView bytes)
    {
        if (m_buffer.size() + size_t(bytes.size()) > kBufferSize)
            flush();
        if (size_t(bytes.size()) >= kBufferSize)
            check(writeWhole(m_fd, bytes));
        else
            m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    }
    void flush()
    {
        check(writeWhole(m_fd, QByteArrayView(m_buffer.data(), qsizetype(m_buffer.size()))));
        m_buffer.clear(); // keeps its memory for the next pieces
    }

private:
    static constexpr size_t kBufferSize = 1 << 20;
    static void check(int error)
    {
        if (error)
            throw Failed{error};
    }

    int m_fd;
    std::vector<char> m_buffer;
};

// Writes the contents to the copy: the bytes, or what write puts. Returns
// errno of a failure, or 0; what write throws passes.
int writeContents(int fd, const Replacement &contents)
{
    if (!contents.write)
        return writeWhole(fd, contents.bytes);
    BufferedFile file(fd);
    try {
        contents.write([&file](QByteArrayView bytes) { file.put(bytes); });
        file.flush();
    } catch (const BufferedFile::Failed &failed) {
        return failed.error;
    }
    return 0;
}

// Writes the contents to a new copy beside target and flushes it to disk;
// with ownership, the copy takes it before anything is written to it.
// Returns errno of a failure, with no trace left behind, or 0; what a
// writer throws passes, with no trace left behind either.
int writeCopy(const QByteArray &target, const Replacement &contents, const std::optional<Ownership> &ownership,
              QByteArray &temporary)
{
    Descriptor fd(createTemporary(target, temporary));
    if (!fd.valid())
        return errno;
    int error = 0;
    if (ownership) {
        // Keeping the owner matters when an administrator edits a user's
        // file; anyone else cannot change it and need not.
        [[maybe_unused]] const int owned = ::fchown(fd.get(), ownership->owner, ownership->group);
        if (::fchmod(fd.get(), ownership->mode) != 0)
            error = errno;
    }
    try {
        if (!error)
            error = writeContents(fd.get(), contents);
    } catch (...) {
        ::unlink(temporary.constData());
        throw;
    }
    if (!error && ::fsync(fd.get()) != 0)
        error = errno;
    if (!error && ::close(fd.release()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

// Renames and removals in the folder reach the disk with it.
void flushFolder(const QByteArray &path)
{
    Descriptor folder(::open(folderPart(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
}

// Writes bytes beside target and renames the copy over it; errno of a
// failure, with no trace left behind, or 0.
int writeReplacement(const QByteArray &target, const QByteArray &bytes, mode_t mode, uid_t owner, gid_t group)
{
    QByteArray temporary;
    if (const int error = writeCopy(target, Replacement{{}, bytes}, Ownership{mode, owner, group}, temporary))
        return error;
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return error;
    }
    flushFolder(target);
    return 0;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

LockedFile::LockedFile(const QString &path, mode_t newFileMode)
    : m_path(path)
    , m_target(followLinks(QFile::encodeName(path)))
{
    Descriptor fd;
    for (;;) {
        m_created = false;
        fd.reset(::open(m_target.constData(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid() && errno == ENOENT) {
            // The lock needs a file to lie on; an empty one reads as none.
            fd.reset(::open(m_target.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode));
            if (!fd.valid() && errno == EEXIST)
                continue;
            m_created = true;
        }
        if (!fd.valid())
            throw Error::cannotWrite(path, errno);
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                throw Error::cannotWrite(path, errno);
        }
        // Another writer may have renamed a new file over the one we locked.
        struct stat held, now;
        if (::fstat(fd.get(), &held) != 0)
            throw Error::cannotWrite(path, errno);
        if (::stat(m_target.constData(), &now) == 0 && sameFile(held, now)) {
            m_mode = held.st_mode & 07777;
            m_owner = held.st_uid;
            m_group = held.st_gid;
            if (S_ISDIR(held.st_mode))
                throw Error::cannotWrite(path, EISDIR);
            break;
        }
    }
    m_fd = fd.release();
    try {
        if ((m_mode & 0222) == 0 || ::access(m_target.constData(), W_OK) != 0)
            throw Error::cannotWrite(path, (m_mode & 0222) == 0 ? EACCES : errno);
        removeLeftCopies(m_target);
        if (const int error = readWhole(m_fd, m_contents))
            throw Error::cannotWrite(path, error);
    } catch (...) {
        if (m_created)
            ::unlink(m_target.constData());
        ::close(m_fd);
        throw;
    }
}

LockedFile::~LockedFile()
{
    if (m_created && !m_written)
        ::unlink(m_target.constData());
    ::close(m_fd);
}

void LockedFile::replace(const QByteArray &bytes)
{
    if (const int error = writeReplacement(m_target, bytes, m_mode, m_owner, m_group))
        throw Error::cannotWrite(m_path, error);
    m_written = true;
    m_contents = bytes;
}

void update(const QString &path, const Edit &edit, mode_t newFileMode)
{
    LockedFile file(path, newFileMode);
    const std::optional<QByteArray> before = file.existed() ? std::optional(file.contents()) : std::nullopt;
    const QByteArray after = edit(before);
    if (!before || after != *before)
        file.replace(after);
}

void replace(const QString &path, const QByteArray &bytes, mode_t newFileMode)
{
    update(path, [&bytes](const std::optional<QByteArray> &) { return bytes; }, newFileMode);
}

QByteArray readIfExists(const QString &path)
{
    Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        throw Error::cannotRead(path, errno);
    }
    QByteArray bytes;
    if (const int error = readWhole(fd.get(), bytes))
        throw Error::cannotRead(path, error);
    return bytes;
}

QByteArray readAll(const QString &path)
{
    Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        throw Error::cannotRead(path, errno);
    QByteArray bytes;
    if (const int error = readWhole(fd.get(), bytes))
        throw Error::cannotRead(path, error);
    return bytes;
}

void makeFolder(const QString &folder, mode_t mode)
{
    const QByteArray native = QFile::encodeName(folder);
    // Each level in turn, so a missing parent is made with the same mode.
    for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
        const QByteArray level = slash < 0 ? native : native.left(slash);
        struct stat st;
        const bool present = ::stat(level.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!present && !level.isEmpty() && ::mkdir(level.constData(), mode) != 0 && errno != EEXIST)
            throw Error::cannotWrite(folder, errno);
        if (slash < 0)
            break;
    }
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        throw Error::cannotWrite(folder, errno);
    if (!S_ISDIR(st.st_mode))
        throw Error::cannotWrite(folder, ENOTDIR);
}

void removeIfExists(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw Error::cannotWrite(path, errno);
}

namespace {

// The record of a set's replacement lies beside its first file: pairs of
// names, the copy's and the file's, each ending in a NUL.
QByteArray recordPath(const QByteArray &first)
{
    const qsizetype slash = first.lastIndexOf('/');
    return first.left(slash + 1) + '.' + first.mid(slash + 1) + ".replacing";
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The lock of a set is on its folder, not on a file of the set: a file
// created to carry it would stand, empty, under the set's name if the
// writer died before the set was complete.
Descriptor lockFolder(const QByteArray &anyFile, const QString &path)
{
    Descriptor folder(::open(folderPart(anyFile).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        throw Error::cannotWrite(path, errno);
    while (::flock(folder.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            throw Error::cannotWrite(path, errno);
    }
    return folder;
}

// Renames the copies a record names over their files, then removes the
// record. Only a copy named after its file, in the record's folder, is ever
// moved, whatever the record holds; a copy no longer there was moved
// before. Returns errno of a rename that failed, naming its file in failed
// and keeping the record for the next writer, or 0; completed gets the
// files that were renamed.
int renameRecorded(const QByteArray &record, QStringList &completed, QByteArray &failed)
{
    QByteArray bytes;
    {
        Descriptor fd(::open(record.constData(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid())
            return errno == ENOENT ? 0 : errno;
        if (const int error = readWhole(fd.get(), bytes))
            return error;
    }
    const QByteArray folder = record.left(record.lastIndexOf('/') + 1);
    const QList<QByteArray> names = bytes.split('\0');
    for (qsizetype i = 0; i + 1 < names.size(); i += 2) {
        const QByteArray &copy = names[i];
        const QByteArray &file = names[i + 1];
        const bool plain = !file.isEmpty() && !file.contains('/') && file != "." && file != "..";
        if (!plain || !copy.startsWith(temporaryPrefix(file)) || copy.contains('/'))
            continue;
        if (::rename((folder + copy).constData(), (folder + file).constData()) == 0)
            completed << QFile::decodeName(folder + file);
        else if (errno != ENOENT) {
            failed = folder + file;
            return errno;
        }
    }
    flushFolder(record);
    ::unlink(record.constData());
    flushFolder(record);
    return 0;
}

// The files a record names that were renamed into place; throws
// Error::cannotWrite when one cannot be.
QStringList completeRecorded(const QByteArray &record)
{
    QStringList completed;
    QByteArray failed;
    if (const int error = renameRecorded(record, completed, failed))
        throw Error::cannotWrite(QFile::decodeName(failed.isEmpty() ? record : failed), error);
    return completed;
}

} // namespace

QStringList replaceTogether(const std::vector<Replacement> &files)
{
    if (files.empty())
        return {};
    std::vector<QByteArray> targets;
    for (const Replacement &file : files)
        targets.push_back(followLinks(QFile::encodeName(file.path)));
    for (std::size_t i = 1; i < targets.size(); ++i)
        if (folderPart(targets[i]) != folderPart(targets.front()))
            throw Error::cannotWrite(files[i].path, EXDEV);

    const Descriptor lock = lockFolder(targets.front(), files.front().path);
    const QByteArray record = recordPath(targets.front());
    const QStringList completed = completeRecorded(record);
    removeLeftCopies(record);
    for (const QByteArray &target : targets)
        removeLeftCopies(target);

    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat st;
        if (::stat(targets[i].constData(), &st) == 0 && ((st.st_mode & 0222) == 0 || ::access(targets[i].constData(), W_OK) != 0))
            throw Error::cannotWrite(files[i].path, (st.st_mode & 0222) == 0 ? EACCES : errno);
    }

    // Every new file complete on disk before the first is put in place.
    std::vector<QByteArray> copies;
    const auto removeCopies = [&copies] {
        for (const QByteArray &copy : copies)
            ::unlink(copy.constData());
    };
    QByteArray plan;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::optional<Ownership> ownership;
        struct stat st;
        if (::stat(targets[i].constData(), &st) == 0)
            ownership = Ownership{mode_t(st.st_mode & 07777), st.st_uid, st.st_gid};
        QByteArray copy;
        int error = 0;
        try {
            error = writeCopy(targets[i], files[i], ownership, copy);
        } catch (...) {
            removeCopies();
            throw;
        }
        if (error) {
            removeCopies();
            throw Error::cannotWrite(files[i].path, error);
        }
        copies.push_back(copy);
        plan += nameOf(copy) + '\0' + nameOf(targets[i]) + '\0';
    }
    if (const int error = writeReplacement(record, plan, 0600, ::getuid(), ::getgid())) {
        removeCopies();
        throw Error::cannotWrite(QFile::decodeName(record), error);
    }
    // From here on the record says what to finish if this writer dies.
    completeRecorded(record);
    return completed;
}

} // namespace atomicfile
