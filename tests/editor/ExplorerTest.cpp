// The command explorer on the main window: help on a click, the insertion
// dialog or a direct insertion on a double click.
#include "MainWindowFixture.h"

#include "Commandform.h"
#include "CutTextToolTips.h"
#include "ExplorerView.h"
#include "SettingsFile.h"

#include <QClipboard>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QLineEdit>
#include <QRadioButton>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Written into the help pane first, so any later write shows as a difference.
const QString Untouched = QStringLiteral("(untouched)");

class ExplorerTest : public MainWindowTest
{
protected:
    // New1Click opens an empty document, which the explorer needs before it acts.
    TMainForm1 &startWithDocument()
    {
        TMainForm1 &form = start();
        form.New1Click();
        form.RichEdit1->setPlainText(Untouched);
        return form;
    }

    // Only sets the current item; the click handlers are called separately, as a programmatic
    // selection is not a click.
    void selectTreeRow(int row) { main->Outline1->setCurrentItem(treeItem(*main->Outline1, row)); }
    void selectIndexRow(const char *text)
    {
        const auto found = main->ListBox1->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        // A failed ASSERT inside this void helper returns from the helper only, not from the test.
        ASSERT_EQ(found.size(), 1) << text;
        main->ListBox1->setCurrentItem(found.front());
    }
    QString help() const { return main->RichEdit1->toPlainText(); }
    QString documentText() { return currentEditor()->text(); }

    int shownGroups() const
    {
        int n = 0;
        // isVisibleTo is relative to the dialog, so groups count as shown even when the dialog is
        // not on screen.
        for (QGroupBox *group : main->CommandForm1()->GroupBoxes)
            n += group->isVisibleTo(main->CommandForm1()) ? 1 : 0;
        return n;
    }

    // Answers the next showing of the insertion dialog: the constants given,
    // then "挿入".
    void insertWith(std::vector<int> constants)
    {
        // The constants are copied into the handler because it runs later, during the next modal
        // showing; only the first constants.size() spin boxes are set.
        seam->onModal([this, constants](QDialog &dialog) {
            auto &form = static_cast<TCommandForm1 &>(dialog);
            for (std::size_t i = 0; i < constants.size(); ++i)
                form.CSpinEdits[i]->setValue(constants[i]);
            // BitBtn1 confirms the insertion; the dialog's result is returned as the outcome of
            // the modal call.
            form.BitBtn1->click();
            return form.result();
        });
    }
};

} // namespace

TEST_F(ExplorerTest, StartsWithClosedCategoriesAndTheTreeListPage)
{
    TMainForm1 &form = start();
    // All 30 categories start closed, and the index lists 313 rows.
    ASSERT_EQ(form.Outline1->topLevelItemCount(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(form.Outline1->topLevelItem(i)->isExpanded());
    EXPECT_EQ(form.ListBox1->count(), 313);
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("TreeList"));
}

TEST_F(ExplorerTest, NothingHappensWhileNoDocumentIsOpen)
{
    TMainForm1 &form = start();
    form.RichEdit1->setPlainText(Untouched);
    selectTreeRow(34);
    form.Outline1Click();
    form.Outline1DblClick();
    selectIndexRow("A");
    form.ListBox1Click();
    form.ListBox1DblClick();
    selectIndexRow("B1");
    form.ListBox1DblClick();
    EXPECT_EQ(help(), Untouched);
    // No modal dialog was recorded, and no child window was opened.
    EXPECT_TRUE(seam->calls().empty());
    EXPECT_EQ(form.ChildForm1(), nullptr);
}

TEST_F(ExplorerTest, ClickOnACommandRowShowsOnlyItsHelp)
{
    TMainForm1 &form = startWithDocument();
    selectTreeRow(34);
    form.Outline1Click();
    // Row 34 is the first command under category row 33; its help starts with name, category and
    // format.
    EXPECT_TRUE(help().startsWith(QStringLiteral("【矩形描画】\n分類: グラフィック\n書式: CB①,②,③,④,⑤:\n")))
        << help().toStdString();

    selectTreeRow(212);
    form.Outline1Click();
    EXPECT_TRUE(help().startsWith(QStringLiteral("【メッセージ改行】\n分類: 改行\n書式: R\n")));
    // The help is replaced, not appended to.
    EXPECT_FALSE(help().contains(QStringLiteral("矩形描画")));

    selectTreeRow(2);
    form.Outline1Click();
    EXPECT_TRUE(help().contains(QStringLiteral("分類: キー入力待ち\n書式: A\n")));
}

TEST_F(ExplorerTest, CategoryRowsLeaveTheHelpAndOpenNothing)
{
    TMainForm1 &form = startWithDocument();
    for (int row : {1, 33, 345}) {
        selectTreeRow(row);
        form.Outline1Click();
        // A double click on a category leaves the help alone and opens no dialog.
        form.Outline1DblClick();
        EXPECT_EQ(help(), Untouched) << row;
    }
    EXPECT_TRUE(seam->calls().empty());
    EXPECT_TRUE(documentText().isEmpty());
}

TEST_F(ExplorerTest, IndexRowsShowHelpAndTheEmptyRowDoesNothing)
{
    TMainForm1 &form = startWithDocument();
    selectIndexRow("B1");
    form.ListBox1Click();
    EXPECT_TRUE(help().contains(QStringLiteral("書式: B1,①,②,③,④,⑤,⑥:")));

    form.RichEdit1->setPlainText(Untouched);
    // Row 312 is the empty last row, and -1 is no selection; neither does anything.
    form.ListBox1->setCurrentRow(312);
    form.ListBox1Click();
    form.ListBox1DblClick();
    form.ListBox1->setCurrentRow(-1);
    form.ListBox1Click();
    form.ListBox1DblClick();
    EXPECT_EQ(help(), Untouched);
    EXPECT_TRUE(seam->calls().empty());
    EXPECT_TRUE(documentText().isEmpty());
}

TEST_F(ExplorerTest, ParameterlessCommandsGoInAtOnce)
{
    struct Case { const char *row; bool newline; const char *inserted; };
    const Case cases[] = {
        {"A", false, "A"}, {"A", true, "A\r\n"}, {"R", false, "R"},
        {"TOC", false, "TOC:"}, {"sndStop", true, "sndStop:\r\n"},
    };
    TMainForm1 &form = start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // Each case starts in a fresh empty document.
        form.New1Click();
        // InsertNewline appends "\r\n" after the command.
        form.InsertNewline = c.newline;
        selectIndexRow(c.row);
        form.ListBox1DblClick();
        // The mnemonic goes in as catalogued, so TOC and sndStop keep their ':'.
        EXPECT_EQ(documentText(), QString::fromUtf8(c.inserted));
    }
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(ExplorerTest, DoubleClickOpensTheDialogForTheCommand)
{
    TMainForm1 &form = startWithDocument();
    insertWith({1, 450, 100, 150, 100, 1});
    selectIndexRow("B1");
    form.ListBox1DblClick();
    ASSERT_EQ(seam->calls().size(), 1u);
    EXPECT_EQ(seam->calls()[0].caption, QStringLiteral("CommandForm1"));
    // The dialog's title carries the mnemonic.
    EXPECT_EQ(seam->calls()[0].text, QStringLiteral("コマンドエクスプローラー(B1,)"));
    EXPECT_EQ(shownGroups(), 6);
    EXPECT_EQ(form.ParamCount, 6);
    EXPECT_EQ(form.CommandMnemonic, QStringLiteral("B1,"));
    // The mnemonic is followed by the values joined by commas, then ':'.
    EXPECT_EQ(documentText(), QStringLiteral("B1,1,450,100,150,100,1:"));
}

TEST_F(ExplorerTest, TheDialogsTextGoesIntoTheDocument)
{
    // Each value: "n:…" a constant, "t:…" text; groups not given stay constants at 0.
    struct Case { const char *index; int treeRow; std::vector<const char *> values; bool newline;
                  int groups; const char *inserted; };
    const Case cases[] = {
        {"CB", 0, {}, false, 5, "CB0,0,0,0,0:"},
        {"MS", 0, {"n:3", "t:"}, false, 2, "MS3,:"},
        {"LL", 0, {"n:2", "n:5", "n:10"}, false, 3, "LL 0,2,5,10:"},
        {"B0", 0, {"n:-5"}, false, 1, "B0,-5:"},
        {"B1", 0, {"n:1", "n:450", "n:100", "n:150", "n:100", "n:1"}, true, 6,
         "B1,1,450,100,150,100,1:\r\n"},
        {"SX", 0, {}, false, 5, "SX0,0,0,0,0:"},
        {nullptr, 229, {"n:1", "n:2", "t:V"}, false, 3, "SX1,2,V:"},
        {"inc", 0, {"t:V"}, false, 1, "inc V:"},
        {"wav3DIsFadePosL", 0, {"t:V"}, false, 1, "wav3DIsFadePosL V:"},
        {"MZ", 0, {"n:20", "n:100"}, false, 3, "MZ0,20,100,0:"},
        {nullptr, 351, {"n:16"}, false, 1, "~FS 16:"},
        {"grBlt", 0, {"t:V1"}, false, 6, "grBlt V1,0,0,0,0,0:"},
        {"CT", 0, {"t:変数"}, false, 3, "CT変数,0,0:"},
        {"CT", 0, {"t:V1"}, false, 3, "CT V1,0,0:"},
        {"CD", 0, {}, false, 10, "CD0,0,0,0,0,0,0,0,0,0:"},
    };
    TMainForm1 &form = start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inserted);
        form.New1Click();
        form.InsertNewline = c.newline;
        // Capturing c by reference holds up because the handler runs inside this iteration's
        // double click.
        seam->onModal([&](QDialog &) {
            TCommandForm1 &dialog = *form.CommandForm1();
            EXPECT_EQ(shownGroups(), c.groups);
            // Every group is set, hidden ones included; only the shown groups reach the text, so
            // CB with 5 groups gives five zeros.
            for (int i = 0; i < TCommandForm1::GroupCount; ++i) {
                const QString value = i < static_cast<int>(c.values.size())
                                          ? QString::fromUtf8(c.values[static_cast<std::size_t>(i)])
                                          : QStringLiteral("n:0");
                // The "t:" or "n:" prefix picks the text or constant button, and mid(2) strips it.
                const bool text = value.startsWith(u't');
                (text ? dialog.TextButtons[i] : dialog.ConstantButtons[i])->setChecked(true);
                if (text)
                    dialog.Edits[i]->setText(value.mid(2));
                else
                    dialog.CSpinEdits[i]->setValue(value.mid(2).toInt());
            }
            dialog.BitBtn1->click();
            return dialog.result();
        });
        if (c.index) {
            selectIndexRow(c.index);
            form.ListBox1DblClick();
        } else {
            selectTreeRow(c.treeRow);
            form.Outline1DblClick();
        }
        EXPECT_EQ(documentText(), QString::fromUtf8(c.inserted));
    }
}

TEST_F(ExplorerTest, InsertionReplacesTheSelectionAsOneUndoableEdit)
{
    TMainForm1 &form = startWithDocument();
    currentEditor()->replaceSelection(QStringLiteral("hello world"));
    // Offsets 6 to 11 select "world", which the single R replaces.
    currentEditor()->select(6, 5);
    selectIndexRow("R");
    form.ListBox1DblClick();
    EXPECT_EQ(documentText(), QStringLiteral("hello R"));
    // One undo restores the whole text, so removal and insertion were one edit.
    currentEditor()->undo();
    EXPECT_EQ(documentText(), QStringLiteral("hello world"));
}

TEST_F(ExplorerTest, TheClipboardKeepsEverythingItHeld)
{
    TMainForm1 &form = startWithDocument();
    auto *data = new QMimeData;
    // 100000 characters, HTML and a binary custom format all have to survive the insertions
    // unchanged.
    const QString longText = QString(100000, u'字');
    data->setText(longText);
    data->setHtml(QStringLiteral("<b>bold</b>"));
    data->setData(QStringLiteral("application/x-vesk-test"), QByteArray("\x00\x01\x02", 3));
    QGuiApplication::clipboard()->setMimeData(data);

    selectIndexRow("TOC");
    form.ListBox1DblClick();
    // Set up after TOC, since TOC goes in without a dialog; G then takes 7 as its single constant.
    insertWith({7});
    selectIndexRow("G");
    form.ListBox1DblClick();
    EXPECT_EQ(documentText(), QStringLiteral("TOC:G7:"));

    const QMimeData *now = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(now->text(), longText);
    EXPECT_EQ(now->html(), QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(now->data(QStringLiteral("application/x-vesk-test")), QByteArray("\x00\x01\x02", 3));
}

TEST_F(ExplorerTest, CancelLeavesDocumentAndCurrentCommand)
{
    TMainForm1 &form = startWithDocument();
    seam->onModal([](QDialog &dialog) {
        static_cast<TCommandForm1 &>(dialog).BitBtn2->click();
        return dialog.result();
    });
    selectIndexRow("CB");
    form.ListBox1DblClick();
    EXPECT_TRUE(documentText().isEmpty());
    // Cancelling keeps the mnemonic and the parameter count of the command that was opened, CB
    // with 5.
    EXPECT_EQ(form.CommandMnemonic, QStringLiteral("CB"));
    EXPECT_EQ(form.ParamCount, 5);
}

TEST_F(ExplorerTest, NumbersOutsideTheCatalogueOpenNothing)
{
    TMainForm1 &form = startWithDocument();
    selectIndexRow("A");
    form.ListBox1DblClick();
    // 0, 350 and -1 lie outside the command numbers, so nothing is inserted and no dialog opens.
    for (int number : {0, 350, -1})
        form.OpenCommand(number);
    EXPECT_EQ(documentText(), QStringLiteral("A"));
    EXPECT_TRUE(seam->calls().empty());
}

namespace {

// The text argument matters for the index list, where typing a letter jumps to a row.
void pressKey(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

// The tool tip the view shows when the pointer rests on the row; empty for none.
QString toolTipOver(QAbstractItemView &view, const QModelIndex &index)
{
    const QPoint at = view.visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    // Only an accepted event means a tip is shown; QToolTip::text alone could still hold an
    // earlier tip.
    return event.isAccepted() ? QToolTip::text() : QString();
}

// The local point is fixed and only the global x changes, which is what the band edge follows
// while dragging.
void mouse(QWidget *widget, QEvent::Type type, int globalX)
{
    const QPointF local(1, 10);
    const QPointF global(globalX, 10);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // A move reports no button of its own, while the left button stays held until the release.
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(ExplorerTest, RowsCutShortShowTheirWholeTextAsToolTip)
{
    TMainForm1 &form = start();
    form.show();
    QTreeWidget &tree = *form.Outline1;
    // Row 15 lies inside category row 3, which is expanded here so it can be scrolled to.
    treeItem(tree, 3)->setExpanded(true);
    struct Case { int row; bool cut; };
    // The category caption at row 3 and the command at row 15 are too wide for the band, while row
    // 55 fits.
    for (const Case c : {Case{15, true}, Case{3, true}, Case{55, false}}) {
        QTreeWidgetItem *item = treeItem(tree, c.row);
        tree.scrollToItem(item);
        const QString tip = toolTipOver(tree, tree.indexFromItem(item));
        EXPECT_EQ(tip, c.cut ? item->text(0) : QString()) << item->text(0).toStdString();
    }

    form.PageControl1->setCurrentIndex(1);
    QListWidget &list = *form.ListBox1;
    for (const auto &[text, cut] : {std::pair{"iptGetMoveCursorTime", true}, std::pair{"A", false}}) {
        QListWidgetItem *item = list.findItems(QString::fromUtf8(text), Qt::MatchExactly).front();
        list.scrollToItem(item);
        EXPECT_EQ(toolTipOver(list, list.indexFromItem(item)), cut ? item->text() : QString()) << text;
        // A row cut short is drawn ending in "…" at the view's edge.
        auto *rows = qobject_cast<CutTextToolTips *>(list.itemDelegate());
        ASSERT_NE(rows, nullptr);
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.widget = &list;
        option.textElideMode = list.textElideMode();
        option.rect = list.visualItemRect(item);
        // shownText gives the text as drawn; a cut row ends in "…" and the rest is a prefix of the
        // full text.
        const QString shown = rows->shownText(option, list.indexFromItem(item));
        EXPECT_EQ(shown.endsWith(u'…'), cut) << shown.toStdString();
        EXPECT_TRUE(item->text().startsWith(cut ? shown.chopped(1) : shown)) << shown.toStdString();
    }
    // Hiding the tip keeps it from leaking into the next test.
    QToolTip::hideText();
}

TEST_F(ExplorerTest, BothPageTabsStayInSightAtTheNarrowestBand)
{
    TMainForm1 &form = start();
    form.show();
    // Dragged as far in as the band's edge goes.
    auto *edge = form.CoolBar1->findChild<QWidget *>(QStringLiteral("BandEdge"));
    ASSERT_NE(edge, nullptr);
    // A drag from x 500 to 0 asks for far less than the band allows, so it stops at its minimum.
    mouse(edge, QEvent::MouseButtonPress, 500);
    mouse(edge, QEvent::MouseMove, 0);
    mouse(edge, QEvent::MouseButtonRelease, 0);
    QCoreApplication::processEvents();
    // Narrower than the starting width of 129, yet both tab rectangles must lie fully inside the
    // tab bar.
    EXPECT_LT(form.CoolBar1->width(), 129);
    const QTabBar *tabs = form.PageControl1->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << i;
}

TEST_F(ExplorerTest, TheKeyboardClicksAndDoubleClicksAsTheMouseDoes)
{
    TMainForm1 &form = startWithDocument();
    QTreeWidget &tree = *form.Outline1;

    // Enter on a category opens it, as a double click does.
    selectTreeRow(33);
    // Return on a category expands it, as a double click does, and leaves the help alone.
    pressKey(&tree, Qt::Key_Return);
    EXPECT_TRUE(treeItem(tree, 33)->isExpanded());
    EXPECT_EQ(help(), Untouched);

    // An arrow key moving onto a command row shows its help.
    pressKey(&tree, Qt::Key_Down);
    EXPECT_EQ(treeRowNumber(tree.currentItem()), 34);
    EXPECT_TRUE(help().startsWith(QStringLiteral("【矩形描画】")));
    pressKey(&tree, Qt::Key_Down);
    EXPECT_TRUE(help().startsWith(QStringLiteral("【矩形コピー】")));

    // Enter on a command row opens its dialog.
    insertWith({1, 2, 3, 4, 5, 6});
    // Enter on row 35 opens its dialog; the six constants make CC1,2,3,4,5,6:.
    pressKey(&tree, Qt::Key_Enter);
    EXPECT_EQ(documentText(), QStringLiteral("CC1,2,3,4,5,6:"));

    // A letter typed in the index moves to the next row it begins and shows its help.
    form.PageControl1->setCurrentIndex(1);
    QListWidget &list = *form.ListBox1;
    selectIndexRow("SX");
    // Typing T from SX moves to the next row starting with T, the row "T" itself.
    pressKey(&list, Qt::Key_T, QStringLiteral("T"));
    EXPECT_EQ(list.currentItem()->text(), QStringLiteral("T"));
    EXPECT_TRUE(help().contains(QStringLiteral("書式: T①,②:")));
    pressKey(&list, Qt::Key_Down);
    pressKey(&list, Qt::Key_Down);
    pressKey(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentItem()->text(), QStringLiteral("TOC"));
    EXPECT_TRUE(help().contains(QStringLiteral("書式: TOC:")));
    // Return on TOC appends "TOC:" after the text inserted before.
    pressKey(&list, Qt::Key_Return);
    EXPECT_EQ(documentText(), QStringLiteral("CC1,2,3,4,5,6:TOC:"));

    // A row the program selects is not a click.
    form.RichEdit1->setPlainText(Untouched);
    // Programmatic selection shows no help, and the call count stays at the one CC dialog.
    selectIndexRow("B1");
    selectTreeRow(40);
    EXPECT_EQ(help(), Untouched);
    EXPECT_EQ(seam->calls().size(), 1u);
}

TEST_F(ExplorerTest, TheBandWidensByItsEdgeAndKeepsItsWidthForTheNextStart)
{
    TMainForm1 &form = start();
    form.show();
    ASSERT_EQ(form.CoolBar1->width(), 129);
    auto *edge = form.CoolBar1->findChild<QWidget *>(QStringLiteral("BandEdge"));
    ASSERT_NE(edge, nullptr);
    // The edge widget sits flush with the band's right side.
    EXPECT_EQ(edge->geometry().right(), form.CoolBar1->width() - 1);

    mouse(edge, QEvent::MouseButtonPress, 500);
    // The width follows the drag live: 60 pixels past the press take 129 to 189.
    mouse(edge, QEvent::MouseMove, 560);
    EXPECT_EQ(form.CoolBar1->width(), 189);
    mouse(edge, QEvent::MouseMove, 571);
    mouse(edge, QEvent::MouseButtonRelease, 571);
    // 71 pixels in all give 200, which is written to the settings file on release.
    EXPECT_EQ(form.CoolBar1->width(), 200);
    EXPECT_EQ(SettingsFile(folder).readText(QStringLiteral("VESK"), QStringLiteral("ExplorerWidth")),
              QStringLiteral("200"));

    // A fresh window reads the stored width back.
    main.reset();
    TMainForm1 &again = start();
    again.show();
    EXPECT_EQ(again.CoolBar1->width(), 200);

    // A width the band cannot take is kept within what it can.
    SettingsFile(folder).writeText(QStringLiteral("VESK"), QStringLiteral("ExplorerWidth"), QStringLiteral("5000"));
    main.reset();
    // A stored 5000 is clamped to the band's widest, 480, without any message.
    EXPECT_EQ(start().CoolBar1->width(), 480);
    EXPECT_TRUE(seam->calls().empty());
}
