/*
 * Replaces a file under an exclusive flock: LockedFile::lock opens or creates the target, locks it
 * and checks that the name still points to the locked file. writeCopy then creates a uniquely
 * named copy beside it, gives it the old mode and owner, and writes and fsyncs it.
 * writeReplacement renames the copy over the target and flushes the folder. moveWithoutReplacing
 * reuses writeCopy for moves across file systems. Failures travel as errno values, and each
 * failure path unlinks what it created.
 */
#include "PosixFile.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/file.h>
#include <vector>

namespace posixfile {

namespace {

// Six letters make each copy's name unique; their count also tells removeLeftCopies which names
// are copies.
constexpr char kTemporarySuffix[] = "XXXXXX";

// A new file beside target, named after it, that only this call created;
// made with mode 0666 less the umask.
int createTemporary(const std::string &target, std::string &temporary)
{
    // The copy lies in the target's own folder, so the later rename stays on one file system:
    // "/d/f.txt" gives the prefix "/d/.f.txt.".
    const std::string prefix = target.substr(0, target.rfind('/') + 1) + temporaryPrefix(target);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        temporary = prefix;
        for (std::size_t i = 0; i + 1 < sizeof kTemporarySuffix; ++i)
            temporary += kLetters[::arc4random_uniform(sizeof kLetters - 1)];
        // O_EXCL fails on an existing name, so a clash retries with new letters; any other failure
        // returns -1 with errno set.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// Gives the file from the name to unless a file has that name: the kernel's
// rename that never replaces, or a second link where a file system lacks it.
int renameWithoutReplacing(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only EINVAL or ENOSYS, the flag or call being unsupported, lets link stand in; link also
    // fails with EEXIST on an existing name.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

int copyWhole(int in, int out)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // writeWhole finishes short writes, so each chunk read goes out whole.
        if (const int error = writeWhole(out, buffer.data(), std::size_t(got)))
            return error;
    }
}

// A file made in a folder that only its owner may enter (the user's settings
// folder, the add-ins' work folder) is its owner's alone as well.
mode_t newFileModeIn(const std::string &target, mode_t mode)
{
    struct stat folder;
    // The 077 bits are group and other permissions; a folder with none of them makes 0666 become
    // 0600.
    if (::stat(folderPart(target).c_str(), &folder) == 0 && (folder.st_mode & 077) == 0)
        return mode & 0700;
    return mode;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    // Device and inode identify a file whatever name it is reached by.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

int writeWhole(int fd, const char *bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may put fewer bytes than asked, so the loop resumes where it stopped.
        bytes += put;
        size -= std::size_t(put);
    }
    return 0;
}

std::string followLinks(const std::string &path)
{
    struct stat st;
    // Only a link is resolved; when realpath fails the path stays as given.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

std::string folderPart(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    // The max keeps "/" for a file in the root: "/f" gives "/", "a/f" gives "a", "f" gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, std::max<std::size_t>(slash, 1));
}

std::string nameOf(const std::string &path)
{
    // For a bare name npos plus one wraps to 0, so the whole name comes back.
    return path.substr(path.rfind('/') + 1);
}

std::string temporaryPrefix(const std::string &target)
{
    return '.' + nameOf(target) + '.';
}

void removeLeftCopies(const std::string &target)
{
    const std::string prefix = temporaryPrefix(target);
    DIR *dir = ::opendir(folderPart(target).c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        // The prefix plus exactly six characters: for "f.txt", a name like ".f.txt.Ab3dE9".
        if (name.starts_with(prefix) && name.size() == prefix.size() + sizeof kTemporarySuffix - 1)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void flushFolder(const std::string &path)
{
    Descriptor folder(::open(folderPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or synced is passed over without a failure.
    if (folder.valid())
        ::fsync(folder.get());
}

int writeCopy(const std::string &target, const std::function<int(int fd)> &write, const Ownership *ownership,
              std::string &temporary)
{
    Descriptor fd(createTemporary(target, temporary));
    if (!fd.valid())
        return errno;
    int error = 0;
    if (ownership) {
        // Keeping the owner matters when an administrator edits a user's
        // file; anyone else cannot change it and need not.
        [[maybe_unused]] const int owned = ::fchown(fd.get(), ownership->owner, ownership->group);
        // The mode is set before any byte is written, so the contents never lie under a wider
        // mode.
        if (::fchmod(fd.get(), ownership->mode) != 0)
            error = errno;
    }
    try {
        if (!error)
            error = write(fd.get());
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (!error && ::fsync(fd.get()) != 0)
        error = errno;
    // close can report a delayed write error, so its result counts; release stops Descriptor from
    // closing it again.
    if (!error && ::close(fd.release()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.c_str());
    return error;
}

int writeReplacement(const std::string &target, const char *bytes, std::size_t size, const Ownership &ownership)
{
    std::string temporary;
    const auto write = [bytes, size](int fd) { return writeWhole(fd, bytes, size); };
    if (const int error = writeCopy(target, write, &ownership, temporary))
        return error;
    // rename swaps the name atomically, so readers see either the old contents or the new.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    // Flushing the folder makes the rename itself durable.
    flushFolder(target);
    return 0;
}

int moveWithoutReplacing(const std::string &from, const std::string &to)
{
    const int moved = renameWithoutReplacing(from, to);
    // EXDEV means different file systems; any other result, success or failure, is final.
    if (moved != EXDEV) {
        if (moved == 0)
            flushFolder(to);
        return moved;
    }
    // Another file system: a file that is not whole never gets the name.
    if (::access(to.c_str(), F_OK) == 0)
        return EEXIST;
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return errno;
    std::string temporary;
    // No ownership: the copy keeps the mode createTemporary gave it.
    if (const int error = writeCopy(to, [&](int out) { return copyWhole(in.get(), out); }, nullptr, temporary))
        return error;
    if (const int error = renameWithoutReplacing(temporary, to)) {
        ::unlink(temporary.c_str());
        return error;
    }
    flushFolder(to);
    ::unlink(from.c_str());
    return 0;
}

LockedFile::~LockedFile()
{
    // Only a file this object created and never replaced is removed; once replaced, the name holds
    // real contents.
    if (m_fd.valid() && m_created && !m_written)
        ::unlink(m_target.c_str());
}

int LockedFile::lock(const std::string &path, mode_t newFileMode)
{
    // The link's target is locked and replaced, so the link itself stays.
    m_target = followLinks(path);
    for (;;) {
        m_created = false;
        m_fd.reset(::open(m_target.c_str(), O_RDONLY | O_CLOEXEC));
        if (!m_fd.valid() && errno == ENOENT) {
            // The lock needs a file to lie on; an empty one reads as none.
            m_fd.reset(::open(m_target.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              newFileModeIn(m_target, newFileMode)));
            // EEXIST means another process created the file between the two opens; the loop starts
            // over and opens that one.
            if (!m_fd.valid() && errno == EEXIST)
                continue;
            m_created = true;
        }
        if (!m_fd.valid())
            return errno;
        int error = 0;
        // flock blocks until granted; EINTR sets error back to 0 and retries, any other errno
        // stops.
        while (::flock(m_fd.get(), LOCK_EX) != 0 && !error)
            error = errno == EINTR ? 0 : errno;
        // Another writer may have renamed a new file over the one we locked.
        struct stat held, now;
        if (!error && ::fstat(m_fd.get(), &held) != 0)
            error = errno;
        // If the name now points to another file or is gone, error stays 0 and the loop retries on
        // what the name now holds.
        if (!error && ::stat(m_target.c_str(), &now) == 0 && sameFile(held, now)) {
            // Mode, owner and group come from the locked file, so the replacement keeps them.
            m_ownership = {mode_t(held.st_mode & 07777), held.st_uid, held.st_gid};
            if (S_ISDIR(held.st_mode))
                error = EISDIR;
            else if ((m_ownership.mode & 0222) == 0)
                error = EACCES;
            else if (::access(m_target.c_str(), W_OK) != 0)
                error = errno;
            else {
                removeLeftCopies(m_target);
                return 0;
            }
        }
        if (error) {
            if (m_created)
                ::unlink(m_target.c_str());
            // Closing the descriptor also drops the lock.
            m_fd.reset(-1);
            return error;
        }
    }
}

int LockedFile::replace(const char *bytes, std::size_t size)
{
    if (const int error = writeReplacement(m_target, bytes, size, m_ownership))
        return error;
    // Marks the file written, so the destructor leaves it.
    m_written = true;
    return 0;
}

int replace(const std::string &path, const char *bytes, std::size_t size, mode_t newFileMode)
{
    LockedFile file;
    if (const int error = file.lock(path, newFileMode))
        return error;
    // A file created just now is empty and is written without comparing.
    if (file.existed()) {
        std::string before;
        if (const int error = readWhole(file.fd(), before))
            return error;
        // With identical bytes nothing is written, so the file's timestamp and inode stay.
        if (before.size() == size && std::memcmp(before.data(), bytes, size) == 0)
            return 0;
    }
    // The lock on the old file is held until file is destroyed, after the rename.
    return file.replace(bytes, size);
}

} // namespace posixfile
