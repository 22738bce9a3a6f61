#pragma once

#include <QString>

// File attributes and the Windows folder, the Linux way.
namespace files {

// True when the owner may not write the file (the Windows read-only
// attribute). A missing file is not read-only.
bool isReadOnly(const QString &path);
// Gives the owner write permission and keeps the other permission bits. A
// file that is missing or not read-only is left alone. Throws Error on failure.
void clearReadOnly(const QString &path);

// The per-user stand-in for the Windows folder: $XDG_DATA_HOME/vesk/windows/,
// created when missing. Ends in a separator.
QString windowsFolder();
// The add-ins' work folder: windowsFolder() + "Temp/Pixa/", created with its
// parents, private to the user (mode 0700). Ends in a separator.
QString tempDir();

// Copies source byte for byte, with its modification time, to target,
// replacing a file of that name. The
// copy is written beside the target and renamed over it, so a failed copy
// leaves what was there. Throws Error naming the file that could not be read
// or written. Copying a file onto itself leaves it alone.
void copyReplacing(const QString &source, const QString &target);

// Linux has no 8.3 names; the long name serves.
QString shortName(const QString &path);


} // namespace files
