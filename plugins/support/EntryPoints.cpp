/*
 * Helpers for the engine plug-ins' C entry points: reading a file's bytes from an offset, taking
 * the extension of a name, and handing a copy of bytes to the host. Failures become exceptions,
 * BrokenData through broken() and std::bad_alloc, which guarded() turns into SPI result codes, so
 * each entry point body can use these helpers without checking results.
 */
#include "EntryPoints.h"

#include "SpiSupport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::entry {

std::vector<uint8_t> readFileFrom(const char *path, uint64_t start)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st{};
    // A start past the end, a folder or a device counts as unreadable data, not as an empty
    // result.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < start) {
        if (fd >= 0)
            ::close(fd);
        broken("file cannot be read");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(uint64_t(st.st_size) - start));
    size_t got = 0;
    while (got < bytes.size()) {
        // pread takes an explicit offset, so the descriptor's position never matters; a read cut
        // by a signal is retried.
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(start + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    // A file that shrank while being read gives only the bytes actually read.
    bytes.resize(got);
    return bytes;
}

std::string extensionOf(const char *name)
{
    if (!name)
        return {};
    const char *slash = std::strrchr(name, '/');
    // The dot is looked for only after the last slash: "dir.d/file" gives "", "a.tar.GZ" gives
    // "gz" and ".bashrc" gives "bashrc".
    const char *dot = std::strrchr(slash ? slash : name, '.');
    std::string ext = dot ? dot + 1 : "";
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

void *handOver(const void *bytes, size_t size)
{
    void *block = ::spi::handOver(bytes, size);
    // Thrown so that guarded() reports SPI_NO_MEMORY.
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace engine::entry
