/*
 * Wires the three controls together: choosing a drive sets the tree's folder, and each folder the
 * tree shows moves the box to its drive and lists its files. Errors in either step go through
 * ui::guarded.
 */
#include "FolderBrowsing.h"

#include "DriveBox.h"
#include "FileListBox.h"
#include "FolderTree.h"
#include "Seam.h"

void connectFolderBrowsing(DriveBox *drives, FolderTree *tree, FileListBox *files)
{
    QObject::connect(drives, &DriveBox::driveChanged, tree, [tree](const QString &root) {
        ui::guarded([&] { tree->setFolder(root); });
    });
    QObject::connect(tree, &FolderTree::folderChanged, files, [drives, files](const QString &folder) {
        drives->showDriveOf(folder);
        ui::guarded([&] { files->setFolder(folder); });
    });
}
