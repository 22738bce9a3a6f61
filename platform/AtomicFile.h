#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// Files that other programs (or our other two programs) may read at any
// moment are replaced whole: written to a temporary file in the same folder,
// flushed and renamed over the old one, so a reader sees the old file or the
// new one and a crash never leaves half a file. Failures throw Error.
namespace atomicfile {

// Creates the folder and its parents when missing.
void makeFolder(const QString &folder, mode_t mode = 0755);

// The whole file; an empty array when it does not exist.
QByteArray readIfExists(const QString &path);

// Replaces (or creates) the file with these bytes. An existing file keeps
// its permission bits; a new one gets newFileMode less the umask.
void replace(const QString &path, const QByteArray &bytes, mode_t newFileMode = 0666);

// Deletes the file; a missing file is passed over.
void removeIfExists(const QString &path);

// An exclusive advisory lock (flock) on a file, held for the object's life,
// for read-modify-write cycles: while one program holds it, another one's
// cycle waits, so neither loses the other's change. The file is created when
// missing. contents() is what the file held when the lock was taken.
class LockedFile
{
public:
    explicit LockedFile(const QString &path);
    ~LockedFile();
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    QByteArray contents() const { return m_contents; }
    // Replaces the file while still holding the lock.
    void replace(const QByteArray &bytes);

private:
    QString m_path;
    int m_fd = -1;
    mode_t m_mode = 0;
    QByteArray m_contents;
};

} // namespace atomicfile
