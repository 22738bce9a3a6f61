#pragma once

class DriveBox;
class FileListBox;
class FolderTree;

// Chains the three browsing controls as the Windows ones are chained: a drive
// chosen in the box is shown in the tree, and the folder shown in the tree is
// listed by the file list (which then emits changed()); the box follows the
// tree. Connect your own handlers of the tree's folderChanged() after this
// call: they then run after the file list has been re-read.
void connectFolderBrowsing(DriveBox *drives, FolderTree *tree, FileListBox *files);
