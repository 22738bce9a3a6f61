#pragma once

#include <QListWidget>
#include <QString>

// The folder tree of a drive as a folder list shows it: the chain of folders
// from the root down to the shown folder, then the shown folder's subfolders.
// Activating a row (double click or Enter) shows that folder. Like the
// Windows folder list, showing a folder also makes it the process's working
// folder, so programs started afterwards inherit it.
class FolderTree : public QListWidget
{
    Q_OBJECT
public:
    explicit FolderTree(QWidget *parent = nullptr);

    // Throws Error when the folder cannot be listed; the tree then keeps the
    // folder it showed.
    void setFolder(const QString &folder);
    // Without a trailing separator, except for the root.
    QString folder() const { return m_folder; }

signals:
    void folderChanged(const QString &folder);

private:
    void rebuild(const QStringList &subfolders);

    QString m_folder;
};
