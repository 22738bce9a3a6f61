// The command explorer on the main window: help on a click, the insertion
// dialog or a direct insertion on a double click.
#include "MainWindowFixture.h"

#include "Commandform.h"
#include "ExplorerView.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

const QString Untouched = QStringLiteral("(untouched)");

class ExplorerTest : public MainWindowTest
{
protected:
    TMainForm1 &startWithDocument()
    {
        TMainForm1 &form = start();
        form.New1Click();
        form.RichEdit1->setPlainText(Untouched);
        return form;
    }

    void selectTreeRow(int row) { main->Outline1->setCurrentItem(treeItem(*main->Outline1, row)); }
    void selectIndexRow(const char *text)
    {
        const auto found = main->ListBox1->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        main->ListBox1->setCurrentItem(found.front());
    }
    QString help() const { return main->RichEdit1->toPlainText(); }
    QString documentText() { return currentEditor()->text(); }

    int shownGroups() const
    {
        int n = 0;
        for (QGroupBox *group : main->CommandForm1()->GroupBoxes)
            n += group->isVisibleTo(main->CommandForm1()) ? 1 : 0;
        return n;
    }

    // Answers the next showing of the insertion dialog: the constants given,
    // then "挿入".
    void insertWith(std::vector<int> constants)
    {
        seam->onModal([this, constants](QDialog &dialog) {
            auto &form = static_cast<TCommandForm1 &>(dialog);
            for (std::size_t i = 0; i < constants.size(); ++i)
                form.CSpinEdits[i]->setValue(constants[i]);
            form.BitBtn1->click();
            return form.result();
        });
    }
};

} // namespace

TEST_F(ExplorerTest, StartsWithClosedCategoriesAndTheTreeListPage)
{
    TMainForm1 &form = start();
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
    EXPECT_TRUE(seam->calls().empty());
    EXPECT_EQ(form.ChildForm1(), nullptr);
}

TEST_F(ExplorerTest, ClickOnACommandRowShowsOnlyItsHelp)
{
    TMainForm1 &form = startWithDocument();
    selectTreeRow(34);
    form.Outline1Click();
    EXPECT_TRUE(help().startsWith(QStringLiteral("【矩形描画】\n分類: グラフィック\n書式: CB①,②,③,④,⑤:\n")))
        << help().toStdString();

    selectTreeRow(212);
    form.Outline1Click();
    EXPECT_TRUE(help().startsWith(QStringLiteral("【メッセージ改行】\n分類: 改行\n書式: R\n")));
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
        form.New1Click();
        form.InsertNewline = c.newline;
        selectIndexRow(c.row);
        form.ListBox1DblClick();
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
    EXPECT_EQ(seam->calls()[0].text, QStringLiteral("コマンドエクスプローラー(B1,)"));
    EXPECT_EQ(shownGroups(), 6);
    EXPECT_EQ(form.ParamCount, 6);
    EXPECT_EQ(form.CommandMnemonic, QStringLiteral("B1,"));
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
        {"inc", 0, {"t:V"}, false, 1, "Inc V:"},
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
        seam->onModal([&](QDialog &) {
            TCommandForm1 &dialog = *form.CommandForm1();
            EXPECT_EQ(shownGroups(), c.groups);
            for (int i = 0; i < TCommandForm1::GroupCount; ++i) {
                const QString value = i < static_cast<int>(c.values.size())
                                          ? QString::fromUtf8(c.values[static_cast<std::size_t>(i)])
                                          : QStringLiteral("n:0");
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
    currentEditor()->select(6, 5);
    selectIndexRow("R");
    form.ListBox1DblClick();
    EXPECT_EQ(documentText(), QStringLiteral("hello R"));
    currentEditor()->undo();
    EXPECT_EQ(documentText(), QStringLiteral("hello world"));
}

TEST_F(ExplorerTest, TheClipboardKeepsEverythingItHeld)
{
    TMainForm1 &form = startWithDocument();
    auto *data = new QMimeData;
    const QString longText = QString(100000, u'字');
    data->setText(longText);
    data->setHtml(QStringLiteral("<b>bold</b>"));
    data->setData(QStringLiteral("application/x-vesk-test"), QByteArray("\x00\x01\x02", 3));
    QGuiApplication::clipboard()->setMimeData(data);

    selectIndexRow("TOC");
    form.ListBox1DblClick();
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
    EXPECT_EQ(form.CommandMnemonic, QStringLiteral("CB"));
    EXPECT_EQ(form.ParamCount, 5);
}

TEST_F(ExplorerTest, NumbersOutsideTheCatalogueOpenNothing)
{
    TMainForm1 &form = startWithDocument();
    selectIndexRow("A");
    form.ListBox1DblClick();
    for (int number : {0, 350, -1})
        form.OpenCommand(number);
    EXPECT_EQ(documentText(), QStringLiteral("A"));
    EXPECT_TRUE(seam->calls().empty());
}
