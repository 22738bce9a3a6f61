// The project's outline, going to definitions and uses, and the checks'
// marks, over a project of three pages found through DIR.HED.
#include "MainWindowFixture.h"

#include "Codec.h"
#include "HeaderFile.h"
#include "KitOutput.h"
#include "OutlinePane.h"
#include "ProblemsPane.h"
#include "SettingsFile.h"
#include "../platform/FakeToolLog.h"
#include "ProjectSession.h"
#include "ReferencesPane.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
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

// Fixture that writes a three-page project under src, with the compiler header GAME.HED listing
// the pages and the base header DIR.HED pointing at it, before each test starts the main window.
class ProjectTest : public MainWindowTest
{
protected:
    // The base class's SetUp has to run first, because path() and folder depend on the folder it
    // prepares; the pages then have to exist before any test starts the editor, which reads them
    // from disk.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QDir().mkpath(path("src"));
        writePage("start.adv", kStart);
        writePage("町.adv", kTown);
        writePage("end.adv", kEnd);
        // The blank line between start.adv and 町.adv is the reason the pages are numbered 1, 3 and
        // 4 rather than 1, 2 and 3, while pageItem() still indexes them 0, 1 and 2.
        testenv::writeFile(path("src/GAME.HED"), cp932::encode("#SYSTEM35\r\nstart.adv\r\n\r\n町.adv\r\nend.adv\r\n"));
        // After the name come the compiler header, the source folder and the object folder, each
        // on its own line and each as an absolute path into the test folder.
        testenv::writeFile(path("DIR.HED"), cp932::encode("#NAME\r\ngame\r\n#CANT\r\n" + path("src/GAME.HED")
                                                           + "\r\n" + path("src/") + "\r\n" + path("obj/") + "\r\n"));
    }

    void writePage(const QString &name, const char *text)
    {
        // The text is stored as cp932 bytes, the same encoding the tests use when they compare a
        // page file on disk with its literal.
        testenv::writeFile(path("src/" + name), cp932::encode(QString::fromUtf8(text)));
    }

    // The editor started with DIR.HED in its settings, the project read.
    TMainForm1 &startWithProject(bool outlineShown = true)
    {
        // This has to be written before start(), because the editor takes the base header from the
        // [VESK] section of Vesk.ini when it starts.
        testenv::writeFile(path("Vesk.ini"), cp932::encode("[VESK]\r\nDIR.HED=" + path("DIR.HED") + "\r\n"));
        return startAndRead(outlineShown);
    }

    TMainForm1 &startAndRead(bool outlineShown = true)
    {
        TMainForm1 &form = start();
        form.show();
        if (outlineShown)
            form.OutlineView->trigger();   // 表示 → アウトライン: the band fills while it shows
        // This delivers the queued meta-calls, so that slots connected through queued signals have
        // run before the test makes its checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        // The compiler's findings come after the pause; the test takes them now.
        form.Project->flush();
        return form;
    }

    // The index counts only pages and skips the header's blank line, so index 1 is 町.adv even
    // though its number is 3.
    QTreeWidgetItem *pageItem(int index) { return main->Outline->pageItem(index); }

    // A document opened alone is read after the pause that follows typing.
    static void waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        // This polls for at most 5000 ms, processing events in steps of 50 ms. A timeout passes
        // silently, so callers follow it with an ASSERT or an EXPECT.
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
        // The page is opened through the same path a dropped file takes. The result is whichever
        // document is in front afterwards, which is also the one already open if the page was open
        // before.
        main->openDroppedFile(path("src/" + name));
        return current();
    }

    // The caret of the document in front, as line and byte column.
    std::pair<int, int> caret() { return currentEditor()->caretLineAndColumn(); }

    void typeInto(ScenarioEditor *editor, const QString &text)
    {
        QWidget *widget = editor->focusProxy();
        for (const QChar c : text) {
            // '\r' is sent as Key_Return so the editor breaks the line. Every other character
            // carries key code 0 and relies on its text alone. Only presses are sent.
            QKeyEvent press(QEvent::KeyPress, c == u'\r' ? int(Qt::Key_Return) : 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
        }
    }

    void clickRow(QTreeWidgetItem *item)
    {
        QTreeWidget *tree = item->treeWidget();
        tree->scrollToItem(item);
        // The centre of the row is in viewport coordinates. A row under a collapsed parent has no
        // visible rect, which is why callers expand the page first.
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
    // These are the page numbers from the compiler header: start.adv is 1, the blank line takes 2,
    // 町.adv is 3 and end.adv is 4.
    EXPECT_EQ(QStringList({pageItem(0)->text(1), pageItem(1)->text(1), pageItem(2)->text(1)}),
              QStringList({"1", "3", "4"}));
    EXPECT_EQ(childTexts(pageItem(0)), QStringList({"*開始 1"}));
    // The line numbers count within each page, so *広場 on the fourth line of 町.adv shows 4.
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
    // The column is in bytes: on "*広場:" column 2 lies just after the '*', at the start of the
    // name.
    EXPECT_EQ(caret(), std::make_pair(4, 2));
    clickRow(pageItem(1)->child(0));
    EXPECT_EQ(form.documentCount(), 1);
    // The second click reuses the open document. On "**挨拶" column 3 lies after the two asterisks.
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
    // While the band is hidden, the outline stays empty.
    EXPECT_EQ(form.Outline->pageCount(), 0);
    form.OutlineView->trigger();
    ASSERT_EQ(form.Outline->pageCount(), 3);
    EXPECT_EQ(childTexts(pageItem(0)), QStringList({"*開始 1"}));
}

TEST_F(ProjectTest, WithoutABaseHeaderTheOutlineShowsTheDocumentInFront)
{
    // Without Vesk.ini there is no base header, so no project is read.
    TMainForm1 &form = startAndRead();
    EXPECT_EQ(form.Outline->pageCount(), 0);
    openPage("町.adv");
    // A document open on its own is read only after the pause that follows typing, which is why
    // the test waits rather than flushing.
    waitUntil([&] { return form.Outline->pageCount() == 1 && pageItem(0)->childCount() > 0; });
    ASSERT_EQ(form.Outline->pageCount(), 1);
    EXPECT_EQ(childTexts(pageItem(0)), QStringList({"**挨拶 1", "*広場 4"}));
    openPage("end.adv");
    // The outline switches to the newly opened page in front, and end.adv has a single label.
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
    // The rewritten header lists end.adv first, so the outline follows the new order and 町.adv
    // drops out.
    waitUntil([&] { return form.Outline->pageCount() == 2; });
    ASSERT_EQ(form.Outline->pageCount(), 2);
    // 町.adv left the project, and with it the function both pages call and
    // the constant start.adv reads.
    form.Project->flush();
    EXPECT_EQ(pageItem(0)->text(0), "end.adv  (エラー 1)");
    // start.adv refers to 町.adv three times (~挨拶, &#町.adv and 最大), and end.adv refers to it once
    // (~挨拶).
    EXPECT_EQ(pageItem(1)->text(0), "start.adv  (エラー 3)");
}

TEST_F(ProjectTest, ABaseHeaderWhoseCompilerHeaderIsMissingIsToldAboveTheDocumentAlone)
{
    QFile::remove(path("src/GAME.HED"));
    TMainForm1 &form = startWithProject();
    openPage("end.adv");
    waitUntil([&] { return form.Outline->pageCount() == 1 && pageItem(0)->childCount() > 0; });
    ASSERT_EQ(form.Outline->pageCount(), 1);
    // The note is the first top-level item, separate from the page item that pageItem(0) returns,
    // and it names the compiler header it could not find.
    const QString note = form.Outline->topLevelItem(0)->text(0);
    EXPECT_TRUE(note.contains(path("src/GAME.HED"))) << note.toStdString();
    EXPECT_EQ(childTexts(pageItem(0)), QStringList({"*終わり 1"}));
}

TEST_F(ProjectTest, F12GoesToTheDefinitionOfALabelFunctionOrPageInAFileNotOpen)
{
    TMainForm1 &form = startWithProject();
    EXPECT_EQ(form.GoToDefinition1->shortcut(), QKeySequence(Qt::Key_F12));
    // Every column here is a byte column in cp932, where each kanji takes two bytes.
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
        // Each case reopens start.adv at its own place, even after the previous case has moved the
        // front document to 町.adv.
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
    // If more than one action starts with the text, the last one wins.
    for (QAction *action : menu->actions())
        if (action->text().startsWith("参照を検索"))
            item = action;
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(form.ReferencesBand->isVisible());
    // The title names the definition and the number of rows.
    EXPECT_EQ(form.ReferencesBand->windowTitle(), "参照: **挨拶 (3 件)");
    QStringList rows;
    for (int row = 0; row < form.References->count(); ++row)
        rows << form.References->item(row)->text();
    // The rows come in header order, and the definition counts among the uses.
    EXPECT_EQ(rows, QStringList({"start.adv(3): ~挨拶 1:", "町.adv(1): **挨拶 n:", "end.adv(2): ~挨拶 2:"}));
    QListWidgetItem *town = form.References->item(1);
    const QPoint at = form.References->visualItemRect(town).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, form.References->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.References->viewport(), &event);
    }
    EXPECT_EQ(current()->FilePath, path("src/町.adv"));
    // Clicking the definition row opens 町.adv with the caret after "**".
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
    // The reason is looked up one position past the caret, inside the name, where the mark lies.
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
    // The page row's tooltip lists each finding as "line行: kind: reason".
    EXPECT_TRUE(pageItem(2)->toolTip(0).contains("4行: エラー: 関数 \"無い関数\" はプロジェクトにありません"));

    ScenarioEditor *clean = openPage("町.adv")->editor();
    EXPECT_TRUE(clean->marks().isEmpty());
    // A page with no findings shows no count after its name.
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
    // A scan starts here, and more text is typed while it may still be running, so flush has to
    // take in both the scan and the later text.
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
    // Events are processed for 300 ms so that a late result from the earlier scan would have time
    // to arrive and replace the newer marks.
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(form.Project->index().marks(2), marks);
}

// The problems band's rows as "page line message", in order.
QStringList problemRows(const ProblemsPane &pane)
{
    QStringList rows;
    const QAbstractItemModel *model = pane.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(u' ');
    }
    return rows;
}

// Faults of every kind the checks find in end.adv (a warning, a label no
// one defines, a call of a function no page defines).
const char *const kFaultyEnd = "*終わり:\r\n"
                               "ZU 1:\r\n"
                               "@どこにも:\r\n"
                               "~無い関数 1:\r\n";

TEST_F(ProjectTest, TheProblemsBandListsEveryFindingErrorsFirstKeptCurrentAndOpensARow)
{
    writePage("end.adv", kFaultyEnd);
    TMainForm1 &form = startWithProject(false);
    ASSERT_TRUE(form.Menu4->actions().contains(form.ProblemsView));
    EXPECT_EQ(form.ProblemsView->text(), "問題一覧(&M)");
    form.ProblemsView->trigger();
    ASSERT_TRUE(form.ProblemsBand->isVisible());
    EXPECT_EQ(problemRows(*form.Problems),
              QStringList({"エラー end.adv 3 ラベル \"どこにも\" はこのページにありません",
                           "エラー end.adv 4 関数 \"無い関数\" はプロジェクトにありません",
                           "警告 end.adv 2 ZU コマンドは不要です。何も出力しません"}));
    EXPECT_EQ(form.ProblemsBand->windowTitle(), "問題一覧 (エラー 2, 警告 1)");

    // Kept current: the label defined, its error goes.
    ScenarioEditor *page = openPage("end.adv")->editor();
    page->goToLine(3, 1);
    typeInto(page, "*どこにも:\r");
    form.Project->flush();
    EXPECT_EQ(problemRows(*form.Problems),
              QStringList({"エラー end.adv 5 関数 \"無い関数\" はプロジェクトにありません",
                           "警告 end.adv 2 ZU コマンドは不要です。何も出力しません"}));

    // Enter on a row, and a click, open its place.
    openPage("start.adv");
    form.Problems->setCurrentIndex(form.Problems->model()->index(0, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.Problems, &enter);
    EXPECT_EQ(current()->FilePath, path("src/end.adv"));
    EXPECT_EQ(caret(), std::make_pair(5, 2));
    const QPoint at = form.Problems->visualRect(form.Problems->model()->index(1, 3)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, form.Problems->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.Problems->viewport(), &event);
    }
    EXPECT_EQ(caret(), std::make_pair(2, 1));
}

TEST_F(ProjectTest, WhatTheOutlineCountsIsDrawnInThePageAndListedInTheBand)
{
    // A menu item whose text is on the next line (which the compiler takes,
    // so nothing is marked there), and a jump at the very end of the text,
    // with no line break after it, whose missing ':' lies past the text.
    writePage("end.adv", "*終わり:\r\n$終わり$\r\n'はい'$\r\n]\r\n@無い");
    TMainForm1 &form = startWithProject();
    form.ProblemsView->trigger();
    ScenarioEditor *page = openPage("end.adv")->editor();
    const QString counted = pageItem(2)->text(0);
    const QList<TextMark> marks = page->marks();
    ASSERT_EQ(marks.size(), 1);
    // The count in the outline, the marks drawn in the page and the rows in the band must all
    // agree on a single finding.
    EXPECT_EQ(counted, QStringLiteral("end.adv  (エラー %1)").arg(marks.size()));
    EXPECT_EQ(page->drawnMarkCount(), marks.size());
    EXPECT_EQ(problemRows(*form.Problems).size(), marks.size());
    // And F8 reaches each of them.
    page->setCaretPosition(0);
    QSet<std::pair<int, int>> reached;
    for (int step = 0; step < marks.size(); ++step) {
        form.NextProblem1->trigger();
        reached.insert(caret());
    }
    // Distinct caret places show that F8 visited each mark rather than stopping on one.
    EXPECT_EQ(reached.size(), marks.size());
}

TEST_F(ProjectTest, F8AndShiftF8WalkTheFindingsOfTheDocumentInFrontRoundItsEnd)
{
    writePage("end.adv", kFaultyEnd);
    TMainForm1 &form = startWithProject(false);
    EXPECT_EQ(form.NextProblem1->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(form.PreviousProblem1->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    openPage("end.adv");
    // From the start of the page, F8 goes to the warning at (2,1), then to the errors, then wraps
    // back to the first finding.
    const std::pair<int, int> walk[] = {{2, 1}, {3, 2}, {4, 2}, {2, 1}};
    for (const auto &expected : walk) {
        form.NextProblem1->trigger();
        EXPECT_EQ(caret(), expected);
    }
    // After the walk the caret is back on the warning, and the status bar names it.
    EXPECT_EQ(form.statusBar()->currentMessage(), "警告 2行: ZU コマンドは不要です。何も出力しません");
    form.PreviousProblem1->trigger();
    EXPECT_EQ(caret(), std::make_pair(4, 2));
    form.PreviousProblem1->trigger();
    EXPECT_EQ(caret(), std::make_pair(3, 2));

    openPage("町.adv");
    form.NextProblem1->trigger();
    // On a page without findings the caret stays at (1,1) and the status bar says so.
    EXPECT_EQ(caret(), std::make_pair(1, 1));
    EXPECT_EQ(form.statusBar()->currentMessage(), "この文書に問題はありません");
}

TEST_F(ProjectTest, TheCompilersMessagesOfTheLastBuildAppearInTheBandAndF8ReachesThem)
{
    TMainForm1 &form = startWithProject(false);
    form.ProblemsView->trigger();
    EXPECT_TRUE(problemRows(*form.Problems).isEmpty());
    // The first message carries 警告 in its text and becomes a warning. The message without it
    // becomes an error. The source line and the caret line that follow a message add no rows.
    testenv::writeFile(path("out.txt"), cp932::encode("src/end.adv line 2 column 7: 警告: 値が大きすぎます\r\n"
                                                      "~挨拶 2:\r\n"
                                                      "      ^\r\n"
                                                      "src/start.adv line 3 column 1: 関数の引数が足りません\r\n"));
    qputenv("FAKE_TOOL_STDOUT", path("out.txt").toLocal8Bit());
    form.CompilerPath = faketool::installAt(path("kit/compiler"));
    // The fake compiler's output comes from the file named by FAKE_TOOL_STDOUT. The variable is
    // unset before the second build, so that build prints nothing.
    ui::guarded([&] { form.ToolButton12Click(); });
    qunsetenv("FAKE_TOOL_STDOUT");
    EXPECT_EQ(problemRows(*form.Problems), QStringList({"エラー start.adv 3 関数の引数が足りません",
                                                        "警告 end.adv 2 警告: 値が大きすぎます"}));
    openPage("end.adv");
    form.NextProblem1->trigger();
    // The column given in the compiler's message becomes the caret column.
    EXPECT_EQ(caret(), std::make_pair(2, 7));
    EXPECT_EQ(form.Problems->currentFinding()->message, "警告: 値が大きすぎます");

    // The next build says nothing: its messages replace the last one's.
    ui::guarded([&] { form.ToolButton12Click(); });
    EXPECT_TRUE(problemRows(*form.Problems).isEmpty());
}

TEST_F(ProjectTest, F12WithNothingToFindSaysSoAndTheOutlineFollowsItIntoAnotherPage)
{
    TMainForm1 &form = startWithProject();
    form.openPlace({path("src/start.adv"), 3, 2});   // on ~挨拶
    form.Timer1Timer();   // the enabling rules, as the idle event loop runs them
    form.GoToDefinition1->trigger();
    ASSERT_EQ(current()->FilePath, path("src/町.adv"));
    QTreeWidgetItem *selected = form.Outline->currentItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(0), "**挨拶");
    // After the jump, the outline selects the definition under 町.adv's page item.
    EXPECT_EQ(selected->parent(), pageItem(1));

    form.FindReferences1->trigger();   // on 挨拶 of its definition
    ASSERT_GT(form.References->count(), 0);
    current()->editor()->goToLine(2, 1);   // on the message 'やあ'
    form.GoToDefinition1->trigger();
    // With no name under the caret, F12 leaves the caret where it was and only reports.
    EXPECT_EQ(caret(), std::make_pair(2, 1));
    EXPECT_EQ(form.statusBar()->currentMessage(), "カーソルの位置に定義の見つかる名前がありません");
    form.FindReferences1->trigger();
    // An empty search clears the previous rows and resets the title.
    EXPECT_EQ(form.References->count(), 0);   // the list of the search before is gone
    EXPECT_EQ(form.ReferencesBand->windowTitle(), "参照");
    EXPECT_EQ(form.statusBar()->currentMessage(), "カーソルの位置に参照を検索できる名前がありません");
}

TEST_F(ProjectTest, TheOutlineBandAndMaximizedDocumentsAreAsTheyWereAtTheNextStart)
{
    TMainForm1 &first = startWithProject(false);
    EXPECT_FALSE(first.OutlineBand->isVisible());
    first.OutlineView->trigger();
    first.New1Click();   // maximized
    // Opening a new document leaves it maximized, and that state is written to the settings at
    // once.
    EXPECT_EQ(SettingsFile(folder).readText("VESK", "Maximized"), QStringLiteral("1"));
    // Resetting main destroys the window, so the next start reads the settings that were left
    // behind.
    main.reset();

    TMainForm1 &second = startAndRead(false);
    // The band shown in the first run is shown again, and it is filled, because Vesk.ini still
    // names DIR.HED.
    EXPECT_TRUE(second.OutlineBand->isVisible());
    EXPECT_EQ(second.Outline->pageCount(), 3);
    second.openCommandLineFiles({path("src/end.adv")});   // as the file manager passes it
    EXPECT_TRUE(current()->isMaximized());
    current()->showNormal();
    second.OutlineView->trigger();
    main.reset();

    TMainForm1 &third = startAndRead(false);
    EXPECT_FALSE(third.OutlineBand->isVisible());
    third.openCommandLineFiles({path("src/end.adv")});
    EXPECT_FALSE(current()->isMaximized());
    // Hiding the band and restoring the document stored both states, so the third start shows
    // neither.
    EXPECT_EQ(SettingsFile(folder).readText("VESK", "Outline"), QStringLiteral("0"));
}

TEST_F(ProjectTest, TheTitleNamesTheProjectWhoseBaseHeaderTheBuildButtonsUse)
{
    TMainForm1 &form = startWithProject(false);
    // The title carries the project folder's name and, in brackets, the base header path.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("VESK - %1 [%2]").arg(QFileInfo(folder).fileName(), path("DIR.HED")));
    form.DirHedPath.clear();
    // With no base header path, the title drops back to the bare program name.
    form.followDirHedPath();
    EXPECT_EQ(form.windowTitle(), "VESK");
}

} // namespace
