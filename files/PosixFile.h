#pragma once

#include "LargeBlocks.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The system calls under the safe replacement of a file, in standard C++
// over POSIX, so that a kit tool can replace its output file without loading
// Qt. Paths are the file system's bytes. Failures come back as errno values
// (0 for none); the Japanese texts for them are in ErrorTexts.h.
// AtomicFile.h describes the rules these keep: a lock on the file, a copy
// beside it flushed and renamed over it, the mode and owner kept, a symbolic
// link followed, a file without any write permission refused.
namespace posixfile {

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : m_fd(other.release()) {}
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

// Reads what is left of fd into out (a QByteArray or a std::vector of
// bytes); errno of the failure, 0 when everything was read. A regular file
// is read straight into a buffer of its size and one byte more, to see its
// end; anything else, or a file that grows meanwhile, into a buffer that
// grows.
template <typename Buffer>
int readWhole(int fd, Buffer &out)
{
    using Size = decltype(out.size());
    out.clear();
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        return EISDIR;
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) < uint64_t(std::numeric_limits<std::ptrdiff_t>::max() / 2)) {
        out.reserve(Size(st.st_size) + 1);
        largeblocks::adviseHugePages(out.data(), std::size_t(out.capacity()));
    }
    for (;;) {
        const Size used = out.size();
        if (out.capacity() == used)
            out.reserve(std::max<Size>(used + 65536, 2 * used));
        out.resize(out.capacity());
        const ssize_t got = ::read(fd, out.data() + used, std::size_t(out.size() - used));
        out.resize(used + Size(std::max<ssize_t>(got, 0)));
        if (got == 0)
            return 0;
        if (got < 0 && errno != EINTR)
            return errno;
    }
}

// The whole file at path into out; errno of the failure, or 0.
template <typename Buffer>
int readFile(const std::string &path, Buffer &out)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    return readWhole(fd.get(), out);
}

int writeWhole(int fd, const char *bytes, std::size_t size);

// A symbolic link stays a link: its target gets the new contents.
std::string followLinks(const std::string &path);
// The folder part of a path ("." for a bare name).
std::string folderPart(const std::string &path);
// The last part of a path.
std::string nameOf(const std::string &path);
// The name prefix of a copy of target being written beside it.
std::string temporaryPrefix(const std::string &target);

// Removes the copies of target that a writer who died left behind. Only the
// holder of the lock may call it: whoever holds it is the only writer, so
// any copy is such a one.
void removeLeftCopies(const std::string &target);

// Renames and removals in the folder of path reach the disk with it.
void flushFolder(const std::string &path);

struct Ownership
{
    mode_t mode;
    uid_t owner;
    gid_t group;
};

// Writes a new copy beside target through write (which returns errno of a
// failure, or 0) and flushes it to disk; with ownership, the copy takes it
// before anything is written to it. Returns errno of a failure, with no
// trace left behind, or 0, with the copy's path in temporary. What write
// throws passes, with no trace left behind either.
int writeCopy(const std::string &target, const std::function<int(int fd)> &write,
              const Ownership *ownership, std::string &temporary);

// Writes the bytes beside target and renames the copy over it; errno of a
// failure, with no trace left behind, or 0.
int writeReplacement(const std::string &target, const char *bytes, std::size_t size, const Ownership &ownership);

// Moves the file from to the name to, never replacing a file there: to is
// either absent or the whole file. Within one file system that is a rename;
// across file systems the bytes are copied to a name beside to, flushed and
// then given its name, and from is removed only after that. Returns EEXIST
// when to exists, errno of another failure (from stays, nothing is left at
// to), or 0.
int moveWithoutReplacing(const std::string &from, const std::string &to);

// The exclusive lock on a file that a replacement of it holds, with what the
// file was when the lock was taken. A file created only to carry the lock
// (mode newFileMode less the umask, and in a folder only its owner may
// enter, only the owner's) is removed again at the end unless it was
// written.
class LockedFile
{
public:
    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    // Takes the lock on path (a link's target); errno of a failure, or 0.
    // Refuses a folder and a file that may not be written.
    int lock(const std::string &path, mode_t newFileMode);

    int fd() const { return m_fd.get(); }
    bool existed() const { return !m_created; }
    // Replaces the file while still holding the lock; errno or 0.
    int replace(const char *bytes, std::size_t size);

private:
    std::string m_target;
    Descriptor m_fd;
    bool m_created = false;
    bool m_written = false;
    Ownership m_ownership = {};
};

// Replaces (or creates) the file at path with bytes under its lock, as
// atomicfile::replace does: unchanged contents are not written again.
// Returns errno of a failure (the old file then stays as it was), or 0.
int replace(const std::string &path, const char *bytes, std::size_t size, mode_t newFileMode = 0666);

} // namespace posixfile
