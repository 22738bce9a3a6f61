/*
 * String helpers for "/"-separated paths. The file name is whatever follows the last separator,
 * and the folder is everything up to and including it. An extension counts only when its dot lies
 * inside the file name.
 */
#include "Folders.h"

namespace folders {

namespace {
constexpr QChar kSeparator = u'/';

qsizetype fileNameStart(const QString &path)
{
    return path.lastIndexOf(kSeparator) + 1;
}
} // namespace

bool isRoot(const QString &folder)
{
    // A root is a non-empty string of separators only, such as "/" or "//".
    return !folder.isEmpty() && folder.count(kSeparator) == folder.size();
}

QString withSeparator(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    if (isRoot(folder))
        return QString(kSeparator);
    qsizetype end = folder.size();
    // "/a//" becomes "/a/"; the loop stops because a path of separators only was already handled
    // as a root.
    while (folder.at(end - 1) == kSeparator)
        --end;
    return folder.left(end) + kSeparator;
}

QString folderOf(const QString &path)
{
    return path.left(fileNameStart(path));
}

QString fileNameOf(const QString &path)
{
    return path.mid(fileNameStart(path));
}

QString extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // In "/x.d/file" the dot lies before the file name, so the extension is empty.
    return dot >= fileNameStart(path) ? path.mid(dot) : QString();
}

QString changeExtension(const QString &path, const QString &newExtensionWithDot)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype end = dot >= fileNameStart(path) ? dot : path.size();
    return path.left(end) + newExtensionWithDot;
}

} // namespace folders
