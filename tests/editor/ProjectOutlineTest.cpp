// The project's outline, going to definitions and uses, and the checks'
// marks, over a project of three pages found through DIR.HED.
#include "MainWindowFixture.h"

#include "Codec.h"
#include "HeaderFile.h"
#include "KitOutput.h"
#include "OutlinePane.h"
#include "ProjectSession.h"
#include "ReferencesPane.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

#include <functional>

namespace {

// Three pages and an empty line between the first two: the pages are 1, 3
// and 4. The function 挨拶 lives in 町.adv, called from the other two.
const char *const kStart = "*開始:\r\n"
                           "'こんにちは' A\r\n"
                           "~挨拶 1:\r\n"
                           "@開始:\r\n"
                           "&#町.adv:\r\n"
                           "!回数:最大!\r\n";
const char *const kTown = "**挨拶 n:\r\n"
                          "'やあ' R\r\n"
                          "~0, n:\r\n"
                          "*広場:\r\n"
                          "\\広場:\r\n"
                          "%#end.adv:\r\n"
                          "const word 最大 = 3:\r\n"
                          "!n:0!\r\n";
const char *const kEnd = "*終わり:\r\n"
                         "~挨拶 2:\r\n";

class ProjectTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QDir().mkpath(path("src"));
        writePage("start.adv", kStart);
        writePage("町.adv", kTown);
        writePage("end.adv", kEnd);
        testenv::writeFile(path("src/GAME.HED"), cp932::encode("#SYSTEM35\r\nstart.adv\r\n\r\n町.adv\r\nend.adv\r\n"));
        testenv::writeFile(path("DIR.HED"), cp932::encode("#NAME\r\ngame\r\n#CANT\r\n" + path("src/GAME.HED")
                                                           + "\r\n" + path("src/") + "\r\n" + path("obj/") + "\r\n"));
    }

    void writePage(const QString &name, const char *text)
    {
        testenv::writeFile(path("src/" + name), cp932::encode(QString::fromUtf8(text)));
    }

    // The editor started with DIR.HED in its settings, the project read.
    TMainForm1 &startWithProject(bool outlineShown = true)
    {
        testenv::writeFile(path("Vesk.ini"), cp932::encode("[VESK]\r\nDIR.HED=" + path("DIR.HED") + "\r\n"));
        return startAndRead(outlineShown);
    }

    TMainForm1 &startAndRead(bool outlineShown = true)
    {
        TMainForm1 &form = start();
        form.show();
        if (outlineShown)
            form.OutlineView->trigger();   // 表示 → アウトライン: the band fills while it shows
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        // The compiler's findings come after the pause; the test takes them now.
        form.Project->flush();
        return form;
    }

    QTreeWidgetItem *pageItem(int index) { return main->Outline->pageItem(index); }

    // A document opened alone is read after the pause that follows typing.
    static void waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QStringList childTexts(QTreeWidgetItem *item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0) + " " + item->child(i)->text(1);
        return texts;
    }

    TChildForm1 *openPage(const QString &name)
    {
        main->openDroppedFile(path("src/" + name));
        return current();
    }

    // The caret of the document in front, as line and byte column.
    std::pair<int, int> caret() { return currentEditor()->caretLineAndColumn(); }

    void typeInto(ScenarioEditor *editor, const QString &text)
    {
        QWidget *widget = editor->focusProxy();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c == u'\r' ? int(Qt::Key_Return) : 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
        }
    }

    void clickRow(QTreeWidgetItem *item)
    {
        QTreeWidget *tree = item->treeWidget();
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &event);
        }
    }
};

TEST_F(ProjectTest, OutlineListsThePagesInHeaderOrderWithTheirLabelsAndFunctions)
{
    TMainForm1 &form = startWithProject();
    ASSERT_EQ(form.Outline->pageCount(), 3);
    EXPECT_EQ(pageItem(0)->text(0), "start.adv");
    EXPECT_EQ(pageItem(1)->text(0), "町.adv");
    EXPECT_EQ(pageItem(2)->text(0), "end.adv");
    EXPECT_EQ(QStringList({pageItem(0)->text(1), pageItem(1)->text(1), pageItem(2)->text(1)}),
              QStringList({"1", "3", "4"}));
    EXPECT_EQ(childTexts(pageItem(0)), QStringList({"*開始 1"}));
    EXPECT_EQ(childTexts(pageItem(1)), QStringList({"**挨拶 1", "*広場 4"}));
    EXPECT_EQ(childTexts(pageItem(2)), QStringList({"*終わり 1"}));
    EXPECT_EQ(form.documentCount(), 0);   // read from disk, nothing opened
}

TEST_F(ProjectTest, AClickOnARowOpensThePageThereAndAnOpenPageIsNotOpenedTwice)
{
    TMainForm1 &form = startWithProject();
    ASSERT_TRUE(form.OutlineBand->isVisible());
    pageItem(1)->setExpanded(true);
    clickRow(pageItem(1)->child(1));   // *広場, line 4 of 町.adv
    ASSERT_EQ(form.documentCount(), 1);
    EXPECT_EQ(current()->FilePath, path("src/町.adv"));
    EXPECT_EQ(caret(), std::make_pair(4, 2));
    clickRow(pageItem(1)->child(0));
    EXPECT_EQ(form.documentCount(), 1);
    EXPECT_EQ(caret(), std::make_pair(1, 3));
}

TEST_F(ProjectTest, TheOutlineFollowsUnsavedEditsOfTheOpenPageOnly)
{
    TMainForm1 &form = startWithProject();
    ScenarioEditor *editor = openPage("end.adv")->editor();
    editor->setCaretPosition(0);
    typeInto(editor, "*新しい:\r");
    form.Project->flush();
    EXPECT_EQ(childTexts(pageItem(2)), QStringList({"*新しい 1", "*終わり 2"}));
    EXPECT_EQ(testenv::readFile(path("src/end.adv")), cp932::encode(QString::fromUtf8(kEnd)));
    // Closed without saving, the page is its file again.
    seam->answer(ui::Answer::No);
    form.Close1Click();
    form.Project->flush();
    EXPECT_EQ(childTexts(pageItem(2)), QStringList({"*終わり 1"}));
}

TEST_F(ProjectTest, AHiddenOutlineIsFilledWhenItShows)
{
    TMainForm1 &form = startWithProject(false);
    EXPECT_EQ(form.Outline->pageCount(), 0);
    form.OutlineView->trigger();
    ASSERT_EQ(form.Outline->pageCount(), 3);
    EXPECT_EQ(childTexts(pageItem(0)), QStringList({"*開始 1"}));
}

TEST_F(ProjectTest, WithoutABaseHeaderTheOutlineShowsTheDocumentInFront)
{
    TMainForm1 &form = startAndRead();
    EXPECT_EQ(form.Outline->pageCount(), 0);
    openPage("町.adv");
    waitUntil([&] { return form.Outline->pageCount() == 1 && pageItem(0)->childCount() > 0; });
    ASSERT_EQ(form.Outline->pageCount(), 1);
    EXPECT_EQ(childTexts(pageItem(0)), QStringList({"**挨拶 1", "*広場 4"}));
    openPage("end.adv");
    waitUntil([&] { return pageItem(0)->childCount() == 1; });
    EXPECT_EQ(childTexts(pageItem(0)), QStringList({"*終わり 1"}));
}

TEST_F(ProjectTest, TheProjectFollowsTheSettingsAndItsCompilerHeaderOnDisk)
{
    TMainForm1 &form = startAndRead();
    EXPECT_EQ(form.Outline->pageCount(), 0);
    // The settings dialog stores another DIR.HED.
    seam->onModal([&](QDialog &) {
        form.DirHedPath = path("DIR.HED");
        return int(QDialog::Accepted);
    });
    form.P1Click();
    EXPECT_EQ(form.Outline->pageCount(), 3);
    // The source list editor, or another program, writes the compiler header.
    header::writeLines(path("src/GAME.HED"), {"#SYSTEM35", "end.adv", "start.adv"});
    waitUntil([&] { return form.Outline->pageCount() == 2; });
    ASSERT_EQ(form.Outline->pageCount(), 2);
    // 町.adv left the project, and with it the function both pages call and
    // the constant start.adv reads.
    form.Project->flush();
    EXPECT_EQ(pageItem(0)->text(0), "end.adv  (エラー 1)");
    EXPECT_EQ(pageItem(1)->text(0), "start.adv  (エラー 3)");
}

TEST_F(ProjectTest, ABaseHeaderWhoseCompilerHeaderIsMissingIsToldAboveTheDocumentAlone)
{
    QFile::remove(path("src/GAME.HED"));
    TMainForm1 &form = startWithProject();
    openPage("end.adv");
    waitUntil([&] { return form.Outline->pageCount() == 1 && pageItem(0)->childCount() > 0; });
    ASSERT_EQ(form.Outline->pageCount(), 1);
    const QString note = form.Outline->topLevelItem(0)->text(0);
    EXPECT_TRUE(note.contains(path("src/GAME.HED"))) << note.toStdString();
    EXPECT_EQ(childTexts(pageItem(0)), QStringList({"*終わり 1"}));
}

TEST_F(ProjectTest, F12GoesToTheDefinitionOfALabelFunctionOrPageInAFileNotOpen)
{
    TMainForm1 &form = startWithProject();
    EXPECT_EQ(form.GoToDefinition1->shortcut(), QKeySequence(Qt::Key_F12));
    const struct
    {
        int line, column;      // in start.adv
        const char *file;      // where F12 leads
        int toLine, toColumn;
    } cases[] = {
        {4, 3, "start.adv", 1, 2},   // @開始
        {3, 2, "町.adv", 1, 3},      // ~挨拶, defined in a page not open
        {5, 4, "町.adv", 1, 1},      // &#町.adv
        {6, 8, "町.adv", 7, 12},     // 最大, a constant of another page
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        form.openPlace({path("src/start.adv"), c.line, c.column});
        form.Timer1Timer();   // the enabling rules, as the idle event loop runs them
        form.GoToDefinition1->trigger();
        EXPECT_EQ(current()->FilePath, path("src/") + QString::fromUtf8(c.file));
        EXPECT_EQ(caret(), std::make_pair(c.toLine, c.toColumn));
    }
}

TEST_F(ProjectTest, ShiftF12ListsEveryUseAcrossTheProjectAndARowOpensIt)
{
    TMainForm1 &form = startWithProject();
    EXPECT_EQ(form.FindReferences1->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F12));
    TChildForm1 *document = openPage("end.adv");
    document->editor()->goToLine(2, 3);   // on 挨拶 of ~挨拶 2:
    // Through the document's context menu, which the main window's item serves.
    QMenu *menu = document->findChild<QMenu *>("PopupMenu1");
    ASSERT_NE(menu, nullptr);
    QAction *item = nullptr;
    for (QAction *action : menu->actions())
        if (action->text().startsWith("参照を検索"))
            item = action;
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(form.ReferencesBand->isVisible());
    EXPECT_EQ(form.ReferencesBand->windowTitle(), "参照: **挨拶 (3 件)");
    QStringList rows;
    for (int row = 0; row < form.References->count(); ++row)
        rows << form.References->item(row)->text();
    EXPECT_EQ(rows, QStringList({"start.adv(3): ~挨拶 1:", "町.adv(1): **挨拶 n:", "end.adv(2): ~挨拶 2:"}));
    QListWidgetItem *town = form.References->item(1);
    const QPoint at = form.References->visualItemRect(town).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, form.References->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.References->viewport(), &event);
    }
    EXPECT_EQ(current()->FilePath, path("src/町.adv"));
    EXPECT_EQ(caret(), std::make_pair(1, 3));
}

TEST_F(ProjectTest, ChecksMarkEachKindOfFaultAndNothingOnACleanPage)
{
    writePage("end.adv", "*終わり:\r\n"
                         "*終わり:\r\n"
                         "@どこにも:\r\n"
                         "~無い関数 1:\r\n"
                         "&#missing.adv:\r\n"
                         "QQQ 1:\r\n");
    TMainForm1 &form = startWithProject();
    ScenarioEditor *faulty = openPage("end.adv")->editor();
    using Kind = TextMark::Kind;
    const std::pair<int, Kind> expected[] = {{2, Kind::Error}, {3, Kind::Error}, {4, Kind::Error},
                                             {5, Kind::Error}, {6, Kind::Error}};
    const QList<TextMark> marks = faulty->marks();
    ASSERT_EQ(marks.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(marks[qsizetype(i)].line, expected[i].first);
        EXPECT_EQ(marks[qsizetype(i)].kind, expected[i].second);
    }
    // The reason shows where the mark lies: on どこにも, third line.
    faulty->goToLine(3, 2);
    EXPECT_EQ(faulty->markReasonAt(faulty->caretPosition() + 1), "ラベル \"どこにも\" はこのページにありません");
    faulty->goToLine(6, 1);
    EXPECT_EQ(faulty->markReasonAt(faulty->caretPosition() + 1), "不明なコマンドです: QQQ");
    EXPECT_EQ(pageItem(2)->text(0), "end.adv  (エラー 5)");

    // Saved, the page finds what it found before, and the marks stay.
    form.Save1Click();
    form.Project->flush();
    EXPECT_EQ(faulty->marks(), marks);
    faulty->goToLine(3, 2);
    EXPECT_EQ(faulty->markReasonAt(faulty->caretPosition() + 1), "ラベル \"どこにも\" はこのページにありません");
    EXPECT_TRUE(pageItem(2)->toolTip(0).contains("4行: エラー: 関数 \"無い関数\" はプロジェクトにありません"));

    ScenarioEditor *clean = openPage("町.adv")->editor();
    EXPECT_TRUE(clean->marks().isEmpty());
    EXPECT_EQ(pageItem(1)->text(0), "町.adv");

    // Defining the missing function in another page clears that mark.
    clean->setCaretPosition(0);
    typeInto(clean, "**無い関数 n:\r");
    form.Project->flush();
    EXPECT_EQ(faulty->marks().size(), 4);
    EXPECT_EQ(pageItem(2)->text(0), "end.adv  (エラー 4)");
}

TEST_F(ProjectTest, GoingToADefinitionTakesInAScanUnderWayAndWhatWasTypedSince)
{
    TMainForm1 &form = startWithProject();
    ScenarioEditor *page = openPage("end.adv")->editor();
    page->setCaretPosition(0);
    typeInto(page, "*新しい:\r");
    form.Project->scanInBackground();   // as the pause in typing does
    typeInto(page, "@どこ:\r");
    form.Project->flush();
    // The document shows them once typing pauses; the index has them now.
    const QList<TextMark> marks = form.Project->index().marks(2);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].line, 2);
    EXPECT_EQ(marks[0].reason, "ラベル \"どこ\" はこのページにありません");
    EXPECT_TRUE(childTexts(pageItem(2)).join(u'|').contains("新しい"));
    // Nothing older comes in after it.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(form.Project->index().marks(2), marks);
}

} // namespace
