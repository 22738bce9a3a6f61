// Preloaded into a program to time it without its flushes to disk: they
// return at once, as on a file system mounted without them. Benches only.
extern "C" int fsync(int)
{
    return 0;
}

extern "C" int fdatasync(int)
{
    return 0;
}
