#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Replacing a file that other processes read and write: under an exclusive
// advisory lock on the file, the new contents go to a temporary file in the
// same folder, are flushed to disk and renamed over the old file, keeping its
// mode. A reader sees the old file or the new one, never a part; a writer that
// dies leaves the old one. A failure throws Error::cannotWrite naming the
// file, and the old file stays as it was.
namespace atomicfile {

// Reads the current contents (nullopt when there is no file) and writes what
// edit makes of them, both under the one lock, so that concurrent updates of
// different parts are not lost. When edit returns the contents unchanged,
// nothing is written.
using Edit = std::function<QByteArray(const std::optional<QByteArray> &current)>;
void update(const QString &path, const Edit &edit);

void replace(const QString &path, const QByteArray &bytes);

// The whole file; throws Error::cannotRead naming the file.
QByteArray readAll(const QString &path);
// The same, but nullopt when there is no such file or folder.
std::optional<QByteArray> readIfExists(const QString &path);

} // namespace atomicfile
