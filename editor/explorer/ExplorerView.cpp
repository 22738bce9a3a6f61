#include "ExplorerView.h"

#include "BandEdge.h"
#include "CutTextToolTips.h"
#include "ExplorerTree.h"
#include "IndexList.h"
#include "Seam.h"
#include "SettingsFile.h"

#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int RowNumberRole = Qt::UserRole;

// The band starts as wide as the platform's explorer was; a width the user
// drags it to is kept under a key of the editor's own.
constexpr int StartingBandWidth = 129;
constexpr int NarrowestBand = 64;
constexpr int WidestBand = 480;
const QString BandSection = QStringLiteral("VESK");
const QString BandWidthKey = QStringLiteral("ExplorerWidth");

void keepBandWidth(QWidget &band, const QWidget &pages, const QString &settingsFolder)
{
    // No narrower than both page tabs need to stay in sight.
    const int narrowest = std::max(NarrowestBand, pages.minimumSizeHint().width());
    auto *edge = new BandEdge(band, narrowest, WidestBand, [settingsFolder](int width) {
        ui::guarded([&] { SettingsFile(settingsFolder).writeInteger(BandSection, BandWidthKey, width); });
    });
    const SettingsFile settings(settingsFolder);
    band.setFixedWidth(edge->bounded(settings.readInteger(BandSection, BandWidthKey, StartingBandWidth)));
}

QTreeWidgetItem *makeItem(const char *caption, int rowNumber)
{
    auto *item = new QTreeWidgetItem(QStringList{QString::fromUtf8(caption)});
    item->setData(0, RowNumberRole, rowNumber);
    return item;
}

} // namespace

void fillCommandTree(QTreeWidget &tree)
{
    tree.clear();
    tree.setHeaderHidden(true);
    tree.setColumnCount(1);
    QList<QTreeWidgetItem *> categories;
    int row = 1;
    std::size_t command = 0;
    for (const TreeCategory &category : TreeCategories) {
        QTreeWidgetItem *categoryItem = makeItem(category.caption, row++);
        for (int i = 0; i < category.commandRows; ++i)
            categoryItem->addChild(makeItem(CommandRowCaptions[command++], row++));
        categories << categoryItem;
    }
    tree.addTopLevelItems(categories);
    tree.collapseAll();
}

void fillIndexList(QListWidget &list)
{
    list.clear();
    QStringList texts;
    for (const IndexRow &row : IndexCommandTable)
        texts << QString::fromUtf8(row.text);
    texts << QString();
    list.addItems(texts);
}

int treeRowNumber(const QTreeWidgetItem *item)
{
    return item ? item->data(0, RowNumberRole).toInt() : 0;
}

QTreeWidgetItem *treeItem(const QTreeWidget &tree, int rowNumber)
{
    const TreeRow place = treeRow(rowNumber);
    if (place.category < 0)
        return nullptr;
    QTreeWidgetItem *category = tree.topLevelItem(place.category);
    if (!category || place.command == 0)
        return category;
    // The command rows of a category follow its row directly.
    return category->child(rowNumber - treeRowNumber(category) - 1);
}

void setUpExplorer(QWidget &band, QTabWidget &pages, QTreeWidget &tree, QListWidget &list,
                   const QString &settingsFolder)
{
    fillCommandTree(tree);
    fillIndexList(list);
    pages.setCurrentIndex(0);
    // At the band's narrowest both page tabs stay in sight, cut short.
    pages.setElideMode(Qt::ElideRight);
    pages.setUsesScrollButtons(false);
    CutTextToolTips::install(tree);
    CutTextToolTips::install(list);
    keepBandWidth(band, pages, settingsFolder);
}
