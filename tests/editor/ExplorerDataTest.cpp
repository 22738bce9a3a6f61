// The explorer's tree and index list as filled into their widgets.
#include "CommandTable.h"
#include "ExplorerTree.h"
#include "ExplorerView.h"
#include "IndexList.h"

#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>

namespace {

// One-based numbers of the 30 category rows when every row, category or command, is counted from
// the top; all other rows from 1 to 379 are commands.
const std::vector<int> CategoryRows = {1,   3,   33,  55,  63,  69,  81,  85,  88,  101,
                                       107, 115, 137, 159, 190, 206, 211, 213, 232, 242,
                                       249, 267, 272, 274, 301, 312, 325, 338, 342, 345};

QString caption(const QTreeWidget &tree, int row)
{
    QTreeWidgetItem *item = treeItem(tree, row);
    return item ? item->text(0) : QStringLiteral("<none>");
}

} // namespace

TEST(ExplorerTree, HoldsCategoriesAndCommandRowsNumberedOverTheWholeTree)
{
    QTreeWidget tree;
    fillCommandTree(tree);
    ASSERT_EQ(tree.topLevelItemCount(), 30);
    int rows = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *category = tree.topLevelItem(i);
        EXPECT_FALSE(category->isExpanded()) << i;
        EXPECT_EQ(treeRowNumber(category), CategoryRows[static_cast<std::size_t>(i)]);
        // A category and its children take consecutive numbers, so the count grows by one plus the
        // child count; the total is 379.
        rows += 1 + category->childCount();
        for (int c = 0; c < category->childCount(); ++c)
            EXPECT_EQ(treeRowNumber(category->child(c)), treeRowNumber(category) + 1 + c);
    }
    EXPECT_EQ(rows, 379);
    // treeItem and treeRowNumber invert each other over the whole range, and a null item numbers
    // as 0.
    for (int row = 1; row <= 379; ++row)
        EXPECT_EQ(treeRowNumber(treeItem(tree, row)), row);
    EXPECT_EQ(treeRowNumber(nullptr), 0);
}

TEST(ExplorerTree, LandmarkCaptions)
{
    QTreeWidget tree;
    fillCommandTree(tree);
    struct Case { int row; const char *caption; };
    // Rows 2 and 212 share the caption "メッセージ改行" under different categories, so lookups go by row,
    // not caption.
    for (const Case c : {Case{1, "キー入力待ち"}, Case{2, "メッセージ改行"},
                         Case{4, "メッセージウィンドウをクリアする"}, Case{33, "グラフィック"},
                         Case{34, "矩形描画"}, Case{54, "スクリーンへの転送"},
                         Case{190, "パレット・フェーダー"}, Case{211, "改行"}, Case{212, "メッセージ改行"},
                         Case{229, "フェード終了確認"}, Case{300, "ＯＳの名前を文字列に取得"},
                         Case{345, "ZORAPLEX-mini(別途ソース必要)"}, Case{346, "文字表示"},
                         Case{379, "グループ終了"}})
        EXPECT_EQ(caption(tree, c.row), QString::fromUtf8(c.caption)) << c.row;
}

TEST(ExplorerTree, RowsAndCommandsCorrespond)
{
    for (int row = 1; row <= 379; ++row) {
        const TreeRow place = treeRow(row);
        const bool category =
            std::find(CategoryRows.begin(), CategoryRows.end(), row) != CategoryRows.end();
        // A command of 0 marks exactly the category rows, and every command row maps back through
        // treeRowOfCommand.
        EXPECT_EQ(place.command == 0, category) << row;
        if (!category)
            EXPECT_EQ(treeRowOfCommand(place.command), row);
    }
    // Rows outside 1..379 report category -1.
    EXPECT_EQ(treeRow(0).category, -1);
    EXPECT_EQ(treeRow(380).category, -1);
}

TEST(IndexList, RowsAndTheirCommands)
{
    QListWidget list;
    fillIndexList(list);
    // 313 rows, the last of them empty and with command 0, as is row -1.
    ASSERT_EQ(list.count(), 313);
    EXPECT_TRUE(list.item(312)->text().isEmpty());
    struct Case { int row; const char *text; int command; };
    for (const Case c : {Case{0, "A", 1}, Case{2, "B1", 3}, Case{85, "LL", 108}, Case{167, "R", 195},
                         Case{182, "SX", 210}, Case{186, "TOC", 217}, Case{264, "inc", 147},
                         Case{311, "wavStopFade", 298}}) {
        EXPECT_EQ(list.item(c.row)->text(), QString::fromUtf8(c.text)) << c.row;
        EXPECT_EQ(indexRowCommand(c.row), c.command) << c.row;
    }
    EXPECT_EQ(indexRowCommand(312), 0);
    EXPECT_EQ(indexRowCommand(-1), 0);
}

TEST(IndexList, EachTextIsItsEntrysMnemonicShortened)
{
    // These five texts differ from their command's mnemonic and are checked by command number
    // instead.
    const std::map<QString, int> exceptions = {{"LL", 108}, {"MZ", 142}, {"UP", 226},
                                               {"WZ", 249}, {"SX", 210}};
    std::set<int> seen;
    for (const IndexRow &row : IndexCommandTable) {
        const QString text = QString::fromUtf8(row.text);
        // insert fails on a repeat, so each command may appear only once.
        EXPECT_TRUE(seen.insert(row.command).second) << "entry twice: " << row.command;
        if (auto e = exceptions.find(text); e != exceptions.end()) {
            EXPECT_EQ(row.command, e->second);
            continue;
        }
        QString mnemonic = QString::fromUtf8(findCommand(row.command)->mnemonic);
        // One trailing ',' or ':' is dropped, so "B1," is listed as "B1" and "TOC:" as "TOC".
        if (mnemonic.endsWith(u',') || mnemonic.endsWith(u':'))
            mnemonic.chop(1);
        EXPECT_EQ(text, mnemonic) << row.command;
    }
    for (int unlisted : {211, 212, 213, 316, 349})
        EXPECT_EQ(seen.count(unlisted), 0u) << unlisted;
    // The 312 listed commands, one per non-empty row of the 313, plus 3 and 34 must come to 349.
    EXPECT_EQ(seen.size() + 3 + 34, 349u);
}
