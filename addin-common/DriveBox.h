#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

// The drive box. Linux has no drive letters; its "drives" are the places a
// user browses from: the root, the home folder and mounted removable media.
class DriveBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveBox(QWidget *parent = nullptr);

    // Re-reads the list of drives, keeping the current one when still there.
    void refresh();
    QString drive() const;
    // Shows the drive that holds path (the longest root that is a prefix of
    // it) without emitting driveChanged.
    void showDriveOf(const QString &path);

signals:
    // The user chose another drive; root ends in a separator.
    void driveChanged(const QString &root);
};

namespace drives {

// "/" first, then the home folder, then the mounted file systems under
// /media, /run/media and /mnt, sorted; each ends in a separator.
QStringList roots();

// The entry of roots that holds path: the longest one that is its prefix.
QString rootOf(const QStringList &roots, const QString &path);

} // namespace drives
