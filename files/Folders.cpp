/*
 * Splits and rebuilds path texts around the last "/", brings folder texts to end in exactly one
 * separator, and finds a file name without regard to letter case by listing its folder.
 */
#include "Folders.h"

#include <QDir>
#include <QFileInfo>

namespace folders {

namespace {
constexpr QChar kSeparator = u'/';

qsizetype fileNameStart(const QString &path)
{
    // lastIndexOf gives -1 when there is no separator, so the name then starts at 0: "a.txt" gives
    // 0, "x/a.txt" gives 2.
    return path.lastIndexOf(kSeparator) + 1;
}
} // namespace

bool isRoot(const QString &folder)
{
    // A text made only of separators, such as "/" or "//", is a root.
    return !folder.isEmpty() && folder.count(kSeparator) == folder.size();
}

QString withSeparator(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    // "//" collapses to "/".
    if (isRoot(folder))
        return QString(kSeparator);
    qsizetype end = folder.size();
    // A non-root folder has a character that is not a separator, so the loop stops before index 0:
    // "a//" gives "a/".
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
    // A dot before the name's start belongs to a folder: "x.d/f" has no extension.
    return dot >= fileNameStart(path) ? path.mid(dot) : QString();
}

QString changeExtension(const QString &path, const QString &newExtensionWithDot)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype end = dot >= fileNameStart(path) ? dot : path.size();
    return path.left(end) + newExtensionWithDot;
}

QString findIgnoringCase(const QString &folder, const QString &name)
{
    const QString exact = folder + name;
    // An exact match is taken before any case variant.
    if (QFileInfo::exists(exact))
        return exact;
    // Compared by hand rather than as a name filter, where "[" or "*" in a
    // name would be taken for a pattern.
    const QStringList entries = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                    .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The entries come sorted by name, so among several case variants the first in that order
    // wins.
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    return exact;
}

QString existingFileIgnoringCase(const QString &path)
{
    const QString found = findIgnoringCase(folderOf(path), fileNameOf(path));
    return QFileInfo(found).isFile() ? found : QString();
}

} // namespace folders
