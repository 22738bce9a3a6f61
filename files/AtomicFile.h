#pragma once

#include "PosixFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>
#include <sys/types.h>

// Files that other programs (or our other two programs) read and write: the
// settings file, headers, the registry store. A file is replaced whole: under
// an exclusive advisory lock (flock) on it, the new contents go to a temporary
// file in the same folder, are flushed to disk and renamed over the old file,
// keeping its mode. A reader sees the old file or the new one, never a part; a
// writer that dies leaves the old one. A failure throws Error::cannotWrite
// naming the file, and the old file stays as it was. A file without any write
// permission is read-only, for an administrator too.
namespace atomicfile {

// The whole file; throws Error::cannotRead naming the file.
QByteArray readAll(const QString &path);
// The same, but empty when there is no such file or folder.
QByteArray readIfExists(const QString &path);

// Reads the current contents (nullopt when there is no file) and writes what
// edit makes of them, both under the one lock, so that concurrent updates of
// different parts are not lost. When edit returns the contents unchanged,
// nothing is written.
using Edit = std::function<QByteArray(const std::optional<QByteArray> &current)>;
void update(const QString &path, const Edit &edit, mode_t newFileMode = 0666);

// Replaces (or creates) the file. A new file gets newFileMode less the umask;
// in a folder only its owner may enter, it is only the owner's too.
void replace(const QString &path, const QByteArray &bytes, mode_t newFileMode = 0666);

// Replaces (or creates) several files of one folder together, as the volumes
// of an archive set: each new file is written whole under a temporary name
// and flushed, a record of the renames is made durable, the files are renamed
// into place and the record is removed. A writer that dies on the way leaves
// the old files, or a record that the next replaceTogether of the same first
// file completes before it writes anything; the files it so completed are
// returned. The lock is on the folder, so no file by a target's name ever
// holds less than its whole new contents. Throws Error::cannotWrite naming
// the file; the old files then stay as they were.
// A file's new contents are its bytes, or else what write puts, piece by
// piece, so that a large file need not lie in memory whole. What write
// throws passes on, and the old files then stay.
using Put = std::function<void(QByteArrayView bytes)>;
struct Replacement
{
    QString path;
    QByteArray bytes;
    std::function<void(const Put &put)> write = {};
};
QStringList replaceTogether(const std::vector<Replacement> &files);

// Creates the folder and its parents when missing.
void makeFolder(const QString &folder, mode_t mode = 0755);

// Moves a file into another folder, perhaps on another file system, without
// replacing a file there: false, with nothing changed, when target exists.
// Throws Error::cannotWrite naming target (a full disk among them); from
// then stays, and nothing is left under target's name.
bool moveWithoutReplacing(const QString &from, const QString &target);

// Deletes the file; a missing file is passed over.
void removeIfExists(const QString &path);

// The lock of update() held for the object's life, for a read-modify-write
// cycle written out as code. contents() is what the file held when the lock
// was taken (empty when there was none). A file created only to carry the
// lock is removed again when nothing was written.
class LockedFile
{
public:
    explicit LockedFile(const QString &path, mode_t newFileMode = 0666);
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    bool existed() const { return m_file.existed(); }
    QByteArray contents() const { return m_contents; }
    // Replaces the file while still holding the lock.
    void replace(const QByteArray &bytes);

private:
    QString m_path;
    posixfile::LockedFile m_file;
    QByteArray m_contents;
};

} // namespace atomicfile
