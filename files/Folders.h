#pragma once

#include <QString>

// Folder and path texts. A folder text ends in exactly one separator, so a
// file name is appended to it directly; a root already ends in one.
namespace folders {

QString withSeparator(const QString &folder); // "" stays "" (no folder given)
bool isRoot(const QString &folder);
QString folderOf(const QString &path);        // with trailing separator, "" when none
QString fileNameOf(const QString &path);
QString extensionOf(const QString &path);     // with the dot, "" when none
QString changeExtension(const QString &path, const QString &newExtensionWithDot);

// The path of the file called name in folder, the name matched without regard
// to letter case (the exact name first); folder + name when there is none.
QString findIgnoringCase(const QString &folder, const QString &name);

// The file at path, or else the one in the same folder whose name differs
// only in letter case (names written on Windows, where case does not count);
// empty when there is neither.
QString existingFileIgnoringCase(const QString &path);

} // namespace folders
