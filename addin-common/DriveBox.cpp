/*
 * Lists the places a user browses from and keeps a combo box on them: drives::roots builds the
 * list, refresh loads it, and showDriveOf selects the entry that drives::rootOf finds for a path.
 * Both refresh and showDriveOf block signals while they change the selection, so only a choice the
 * user makes through activated reaches driveChanged.
 */
#include "DriveBox.h"

#include "Folders.h"

#include <QDir>
#include <QSignalBlocker>
#include <QStorageInfo>

namespace drives {

namespace {

bool isRemovableMountPoint(const QString &root)
{
    for (const char *place : {"/media/", "/run/media/", "/mnt/"})
        if (root.startsWith(QLatin1String(place)))
            return true;
    return false;
}

} // namespace

QStringList roots()
{
    QStringList media;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = folders::withSeparator(volume.rootPath());
        // A volume mounted twice adds its root only once, and a medium that is not ready is left
        // out.
        if (volume.isValid() && volume.isReady() && isRemovableMountPoint(root) && !media.contains(root))
            media << root;
    }
    media.sort();
    QStringList result{QStringLiteral("/")};
    const QString home = folders::withSeparator(QDir::homePath());
    if (!result.contains(home))
        result << home;
    return result + media;
}

QString rootOf(const QStringList &roots, const QString &path)
{
    const QString folder = folders::withSeparator(path);
    QString best;
    for (const QString &root : roots)
        if (folder.startsWith(root) && root.size() > best.size())
            best = root;
    return best;
}

} // namespace drives

DriveBox::DriveBox(QWidget *parent)
    : QComboBox(parent)
{
    refresh();
    connect(this, &QComboBox::activated, this, [this](int index) { emit driveChanged(itemText(index)); });
}

void DriveBox::refresh()
{
    const QString current = drive();
    const QSignalBlocker blocker(this);
    clear();
    addItems(drives::roots());
    const int index = findText(current);
    setCurrentIndex(index >= 0 ? index : 0);
}

QString DriveBox::drive() const
{
    return currentText();
}

void DriveBox::showDriveOf(const QString &path)
{
    QStringList roots;
    for (int i = 0; i < count(); ++i)
        roots << itemText(i);
    const QSignalBlocker blocker(this);
    // An empty rootOf result is not in the list, so indexOf gives -1 and the first entry is shown.
    setCurrentIndex(std::max<qsizetype>(0, roots.indexOf(drives::rootOf(roots, path))));
}
