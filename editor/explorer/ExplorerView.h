#pragma once

#include <QString>

class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Fills the explorer's tree (30 closed categories, each with its command
// rows) and index list (the mnemonics and one empty row) and shows the
// "TreeList" page. Rows cut short show their whole text as a tool tip, and
// the band's right edge can be dragged; the width chosen is kept in the
// settings file of settingsFolder for the next start. Called once, when the
// main window builds its panels.
void setUpExplorer(QWidget &band, QTabWidget &pages, QTreeWidget &tree, QListWidget &list,
                   const QString &settingsFolder);

void fillCommandTree(QTreeWidget &tree);
void fillIndexList(QListWidget &list);

// The number of a tree item over the whole tree (1 to 379), whether its
// category is open or not; 0 for no item.
int treeRowNumber(const QTreeWidgetItem *item);
// The tree item with that number, or nullptr.
QTreeWidgetItem *treeItem(const QTreeWidget &tree, int rowNumber);
