#include "AtomicFile.h"

#include "Error.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

using posixfile::Descriptor;

namespace {

std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString decoded(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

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
            check(posixfile::writeWhole(m_fd, bytes.constData(), size_t(bytes.size())));
        else
            m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    }
    void flush()
    {
        check(posixfile::writeWhole(m_fd, m_buffer.data(), m_buffer.size()));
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
        return posixfile::writeWhole(fd, contents.bytes.constData(), size_t(contents.bytes.size()));
    BufferedFile file(fd);
    try {
        contents.write([&file](QByteArrayView bytes) { file.put(bytes); });
        file.flush();
    } catch (const BufferedFile::Failed &failed) {
        return failed.error;
    }
    return 0;
}

} // namespace

LockedFile::LockedFile(const QString &path, mode_t newFileMode)
    : m_path(path)
{
    if (const int error = m_file.lock(native(path), newFileMode))
        throw Error::cannotWrite(path, error);
    if (const int error = posixfile::readWhole(m_file.fd(), m_contents))
        throw Error::cannotWrite(path, error);
}

void LockedFile::replace(const QByteArray &bytes)
{
    if (const int error = m_file.replace(bytes.constData(), size_t(bytes.size())))
        throw Error::cannotWrite(m_path, error);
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
    QByteArray bytes;
    const int error = posixfile::readFile(native(path), bytes);
    if (error == ENOENT || error == ENOTDIR)
        return {};
    if (error)
        throw Error::cannotRead(path, error);
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QByteArray bytes;
    if (const int error = posixfile::readFile(native(path), bytes))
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

bool moveWithoutReplacing(const QString &from, const QString &target)
{
    const int error = posixfile::moveWithoutReplacing(native(from), native(target));
    if (error == EEXIST)
        return false;
    if (error)
        throw Error::cannotWrite(target, error);
    return true;
}

void removeIfExists(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw Error::cannotWrite(path, errno);
}

namespace {

using posixfile::flushFolder;
using posixfile::folderPart;
using posixfile::nameOf;

// The record of a set's replacement lies beside its first file: pairs of
// names, the copy's and the file's, each ending in a NUL.
std::string recordPath(const std::string &first)
{
    return first.substr(0, first.rfind('/') + 1) + '.' + nameOf(first) + ".replacing";
}

// The lock of a set is on its folder, not on a file of the set: a file
// created to carry it would stand, empty, under the set's name if the
// writer died before the set was complete.
Descriptor lockFolder(const std::string &anyFile, const QString &path)
{
    Descriptor folder(::open(folderPart(anyFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
int renameRecorded(const std::string &record, QStringList &completed, std::string &failed)
{
    QByteArray bytes;
    if (const int error = posixfile::readFile(record, bytes))
        return error == ENOENT ? 0 : error;
    const std::string folder = record.substr(0, record.rfind('/') + 1);
    const QList<QByteArray> names = bytes.split('\0');
    for (qsizetype i = 0; i + 1 < names.size(); i += 2) {
        const std::string copy = names[i].toStdString();
        const std::string file = names[i + 1].toStdString();
        const bool plain = !file.empty() && file.find('/') == std::string::npos && file != "." && file != "..";
        if (!plain || !copy.starts_with(posixfile::temporaryPrefix(file)) || copy.find('/') != std::string::npos)
            continue;
        if (::rename((folder + copy).c_str(), (folder + file).c_str()) == 0)
            completed << decoded(folder + file);
        else if (errno != ENOENT) {
            failed = folder + file;
            return errno;
        }
    }
    flushFolder(record);
    ::unlink(record.c_str());
    flushFolder(record);
    return 0;
}

// The files a record names that were renamed into place; throws
// Error::cannotWrite when one cannot be.
QStringList completeRecorded(const std::string &record)
{
    QStringList completed;
    std::string failed;
    if (const int error = renameRecorded(record, completed, failed))
        throw Error::cannotWrite(decoded(failed.empty() ? record : failed), error);
    return completed;
}

} // namespace

QStringList replaceTogether(const std::vector<Replacement> &files)
{
    if (files.empty())
        return {};
    std::vector<std::string> targets;
    for (const Replacement &file : files)
        targets.push_back(posixfile::followLinks(native(file.path)));
    for (std::size_t i = 1; i < targets.size(); ++i)
        if (folderPart(targets[i]) != folderPart(targets.front()))
            throw Error::cannotWrite(files[i].path, EXDEV);

    const Descriptor lock = lockFolder(targets.front(), files.front().path);
    const std::string record = recordPath(targets.front());
    const QStringList completed = completeRecorded(record);
    posixfile::removeLeftCopies(record);
    for (const std::string &target : targets)
        posixfile::removeLeftCopies(target);

    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat st;
        if (::stat(targets[i].c_str(), &st) == 0 && ((st.st_mode & 0222) == 0 || ::access(targets[i].c_str(), W_OK) != 0))
            throw Error::cannotWrite(files[i].path, (st.st_mode & 0222) == 0 ? EACCES : errno);
    }

    // Every new file complete on disk before the first is put in place.
    std::vector<std::string> copies;
    const auto removeCopies = [&copies] {
        for (const std::string &copy : copies)
            ::unlink(copy.c_str());
    };
    std::string plan;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::optional<posixfile::Ownership> ownership;
        struct stat st;
        if (::stat(targets[i].c_str(), &st) == 0)
            ownership = posixfile::Ownership{mode_t(st.st_mode & 07777), st.st_uid, st.st_gid};
        std::string copy;
        int error = 0;
        try {
            const auto write = [&contents = files[i]](int fd) { return writeContents(fd, contents); };
            error = posixfile::writeCopy(targets[i], write, ownership ? &*ownership : nullptr, copy);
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
    if (const int error = posixfile::writeReplacement(record, plan.data(), plan.size(),
                                                      {0600, ::getuid(), ::getgid()})) {
        removeCopies();
        throw Error::cannotWrite(decoded(record), error);
    }
    // From here on the record says what to finish if this writer dies.
    completeRecorded(record);
    return completed;
}

} // namespace atomicfile
