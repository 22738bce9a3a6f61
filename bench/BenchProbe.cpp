// Preloaded into the programs a bench runs. With BENCH_NO_SYNC set, their
// flushes to disk return at once, as on a file system mounted without them;
// with BENCH_PEAK_FILE set, their peak resident memory (VmHWM, KiB) is
// written to that file when they end. Benches only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

int flushUnlessSkipped(const char *name, int fd)
{
    if (std::getenv("BENCH_NO_SYNC"))
        return 0;
    using Flush = int (*)(int);
    const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, name));
    return real(fd);
}

__attribute__((destructor)) void writePeak()
{
    const char *path = std::getenv("BENCH_PEAK_FILE");
    if (!path)
        return;
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return;
    char line[256];
    long peak = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            peak = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    if (FILE *out = std::fopen(path, "w")) {
        std::fprintf(out, "%ld\n", peak);
        std::fclose(out);
    }
}

} // namespace

extern "C" int fsync(int fd)
{
    return flushUnlessSkipped("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return flushUnlessSkipped("fdatasync", fd);
}
