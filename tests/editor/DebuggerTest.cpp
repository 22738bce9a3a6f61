/*
 * Tests for the scenario editor's breakpoints and for the debugger the main window drives.
 * Editor-level cases click the margin and edit text, checking that breakpoints follow their lines
 * and keep conditions and engine verdicts. Window-level cases check that breakpoints persist in
 * Vesk.breakpoints beside the base header, keyed by page path. They also check that F5 without a
 * usable engine says what to install. When an SDL2 engine with a debugger is present, a full
 * session builds, stops on a page not yet open, reads variables and watches, steps, edits a value,
 * walks the call stack and stops. Timer1Timer is called before actions are triggered or their
 * enabled state is read.
 */
#include "BreakpointFile.h"
#include "Codec.h"
#include "DebugBands.h"
#include "DebugEngine.h"
#include "DebugSession.h"
#include "HeaderFile.h"
#include "KitOutputPane.h"
#include "MainWindowFixture.h"
#include "Waiting.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// A press and release of the left button at a point of the widget.
void click(QWidget *widget, const QPoint &at)
{
    // The press holds the left button and the release holds none, so the receiver sees one
    // complete click; both events are delivered synchronously.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The global point is derived from the widget, so handlers reading either coordinate see
        // the same spot.
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Keeps only the line numbers, in the order breakpoints() returns them; comparisons such as {2, 3}
// rely on that order.
QList<int> linesOf(const ScenarioEditor &editor)
{
    QList<int> lines;
    for (const ScenarioEditor::Breakpoint &breakpoint : editor.breakpoints())
        lines << breakpoint.line;
    return lines;
}

// Two pages that run to their end without waiting for a key; the second
// calls a function.
const QString kMain = QStringLiteral("!所持金:0!\r\n!N:0!\r\n%#サブ.adv:\r\n*末尾:\r\n@末尾:\r\n");
const QString kSub = QStringLiteral("!所持金 +: 100!\r\n~加算 20:\r\n!所持金 +: 1!\r\n%0:\r\n"
                                    "**加算 N:\r\n!所持金 +: N!\r\n~0, 0:\r\n");

} // namespace

TEST(Breakpoints, AreSetByClickAndKeyAndFollowTheirLines)
{
    // The editor is sized and shown so the margin has real geometry for the clicks below.
    ScenarioEditor editor;
    editor.resize(400, 300);
    editor.show();
    editor.setBytes("a\r\nb\r\nc\r\nd\r\n");
    auto *text = editor.findChild<QsciScintilla *>();
    ASSERT_NE(text, nullptr);
    // A click in the margin beside the third line.
    const long third = text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2UL);
    // Three pixels below the top of the third line lands inside its row; x = 4 lies in the margin.
    const int y = int(text->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, third)) + 3;
    click(text->viewport(), QPoint(4, y));
    EXPECT_EQ(linesOf(editor), QList<int>{3});

    // A line typed above moves it down; one taken away moves it back.
    editor.setCaretPosition(0);
    editor.replaceSelection(QStringLiteral("new\r\n"));
    EXPECT_EQ(linesOf(editor), QList<int>{4});
    editor.select(0, 5);
    editor.replaceSelection(QString());
    EXPECT_EQ(linesOf(editor), QList<int>{3});

    editor.toggleBreakpoint(1);
    // The spaces around the condition are trimmed when it is stored, as the next check shows.
    editor.setBreakpointCondition(3, QStringLiteral(" 所持金 = 19 "));
    ASSERT_EQ(editor.breakpoints().size(), 2);
    EXPECT_EQ(editor.breakpoints()[1].condition, QStringLiteral("所持金 = 19"));
    EXPECT_EQ(editor.breakpointTipAt(3), QStringLiteral("条件: 所持金 = 19"));
    // Refused by the engine: hollow, and its reason on hover; the condition stays.
    editor.setBreakpointVerdict(3, false, QStringLiteral("no line 3 in file main.adv"));
    EXPECT_FALSE(editor.breakpoints()[1].verified);
    EXPECT_EQ(editor.breakpoints()[1].condition, QStringLiteral("所持金 = 19"));
    EXPECT_TRUE(editor.breakpointTipAt(3).contains(QStringLiteral("no line 3 in file main.adv")));
    click(text->viewport(), QPoint(4, y));
    EXPECT_EQ(linesOf(editor), QList<int>{1});
}

TEST(Breakpoints, NameTheWordUnderTheMouse)
{
    ScenarioEditor editor;
    // The text is cp932-encoded because setBytes takes raw bytes; nameAt takes byte offsets into
    // it.
    editor.setBytes(cp932::encode(QStringLiteral("!所持金 +: 12!\r\n")));
    // Each of the three kanji takes two bytes, so offset 2 falls inside the name, while offset 0
    // is the '!' and offset 11 is the '1' of 12.
    EXPECT_EQ(editor.nameAt(2), QStringLiteral("所持金"));
    EXPECT_EQ(editor.nameAt(0), QString());
    EXPECT_EQ(editor.nameAt(11), QString());   // a number
}

TEST_F(MainWindowTest, BreakpointsAreKeptBesideTheBaseHeaderByPage)
{
    TMainForm1 &form = start();
    // The compiler header names the page with a backslash; the breakpoint file below names it with
    // a forward slash, relative to the folder.
    header::writeLines(path(QStringLiteral("COMP.HED")), header::compilerHeaderLines({QStringLiteral("sub\\二.adv")}));
    header::writeLines(path(QStringLiteral("DIR.HED")),
                       header::dirHedLines({QStringLiteral("t"), path(QStringLiteral("COMP.HED")), folder + u'/',
                                            folder + u'/', path(QStringLiteral("LINK.HED")), folder + u'/',
                                            path(QStringLiteral("TSA.ALD"))}));
    QDir().mkpath(path(QStringLiteral("sub")));
    const QString page = writeScenario(QStringLiteral("sub/二.adv"), "A\r\nB\r\nC\r\n");
    form.DirHedPath = path(QStringLiteral("DIR.HED"));
    form.openDroppedFile(page);
    currentEditor()->goToLine(2, 0);
    form.Timer1Timer();
    form.Breakpoint1->trigger();
    // Written at once, the page named as the engine names it.
    EXPECT_EQ(testenv::readFile(path(QStringLiteral("Vesk.breakpoints"))), QByteArray("sub/二.adv\t2\n"));
    // The seam answers the condition prompt that askBreakpointCondition raises; a condition is
    // written as a third tab-separated field.
    seam->choose(QStringLiteral("所持金 = 19"));
    currentEditor()->askBreakpointCondition(3);
    EXPECT_EQ(testenv::readFile(path(QStringLiteral("Vesk.breakpoints"))),
              QByteArray("sub/二.adv\t2\nsub/二.adv\t3\t所持金 = 19\n"));

    // Opened again, in this run or the next, the page has them back.
    form.Close1->trigger();
    main.reset();
    TMainForm1 &again = start();
    again.DirHedPath = path(QStringLiteral("DIR.HED"));
    again.openDroppedFile(page);
    ASSERT_EQ(linesOf(*currentEditor()), (QList<int>{2, 3}));
    EXPECT_EQ(currentEditor()->breakpoints()[1].condition, QStringLiteral("所持金 = 19"));
    // Moved by a line typed above them, they are kept where they are once
    // the page is saved.
    currentEditor()->setCaretPosition(0);
    // The typed line shifts both breakpoints down by one, and saving writes them out at 3 and 4.
    currentEditor()->replaceSelection(QStringLiteral("X\r\n"));
    again.Save1->trigger();
    EXPECT_EQ(testenv::readFile(path(QStringLiteral("Vesk.breakpoints"))),
              QByteArray("sub/二.adv\t3\nsub/二.adv\t4\t所持金 = 19\n"));
    // The last one cleared, the file goes.
    currentEditor()->toggleBreakpoint(3);
    currentEditor()->toggleBreakpoint(4);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Vesk.breakpoints"))));
}

TEST_F(MainWindowTest, WithoutAnEngineThatDebugsF5SaysWhatToInstall)
{
    TMainForm1 &form = start();
    const QString before = form.KitOutput->toPlainText();
    struct Case
    {
        QString configured;
        QString path;
        QString says;
    } cases[] = {
        {QStringLiteral("/bin/true"), qEnvironmentVariable("PATH"), QStringLiteral("環境設定のデバッグ用エンジン \"/bin/true\"")},
        {QString(), folder, QStringLiteral("デバッグには System 3.x の SDL2 版エンジン")},
    };
    // PATH is saved so it can be restored after the cases change it.
    const QByteArray path = qgetenv("PATH");
    for (const Case &c : cases) {
        // Clearing the seam makes messageTexts hold only this case's messages, so exactly one is
        // expected.
        seam->clear();
        form.DebugEnginePath = c.configured;
        qputenv("PATH", c.path.toLocal8Bit());
        form.Timer1Timer();
        form.DebugStart1->trigger();
        ASSERT_EQ(messageTexts().size(), 1);
        EXPECT_TRUE(messageTexts()[0].startsWith(c.says)) << messageTexts()[0].toStdString();
        EXPECT_TRUE(messageTexts()[0].contains(QStringLiteral("「デバッグ」")));
    }
    qputenv("PATH", path);
    // No session started and nothing was written to the kit output, so no build ran.
    EXPECT_FALSE(form.Debugger->isActive());
    EXPECT_EQ(form.KitOutput->toPlainText(), before);
}

TEST_F(MainWindowTest, F5BuildsAndStopsAtABreakpointOnAPageNotOpenYet)
{
    // The engine comes from an environment variable, or else from the path fixed at build time.
    const QString engine = qEnvironmentVariable("VESK_TEST_ENGINE_SDL2", QStringLiteral(ENGINE_SDL2_BUILD));
    if (!debugengine::hasDebugger(engine))
        GTEST_SKIP() << "no SDL2 engine with a debugger here";
    // The offscreen and dummy drivers let the engine run without a display or sound device.
    qputenv("SDL_VIDEODRIVER", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    TMainForm1 &form = start();
    form.show();
    QDir().mkpath(path(QStringLiteral("game")));
    header::writeLines(path(QStringLiteral("COMP.HED")),
                       header::compilerHeaderLines({QStringLiteral("main.adv"), QStringLiteral("サブ.adv")}));
    header::writeLines(path(QStringLiteral("LINK.HED")),
                       header::linkerHeaderLines({QStringLiteral("main.sco"), QStringLiteral("サブ.sco")}));
    header::writeLines(path(QStringLiteral("DIR.HED")),
                       header::dirHedLines({QStringLiteral("t"), path(QStringLiteral("COMP.HED")), folder + u'/',
                                            folder + u'/', path(QStringLiteral("LINK.HED")), folder + u'/',
                                            path(QStringLiteral("game/TSA.ALD"))}));
    writeScenario(QStringLiteral("main.adv"), cp932::encode(kMain));
    writeScenario(QStringLiteral("サブ.adv"), cp932::encode(kSub));
    // The only breakpoint is on サブ.adv, a page that is not open when the run starts.
    testenv::writeFile(path(QStringLiteral("Vesk.breakpoints")), "サブ.adv\t2\n");
    form.CompilerPath = QStringLiteral(VESK_BIN_DIR "/vesk-compile");
    form.LinkerPath = QStringLiteral(VESK_BIN_DIR "/vesk-link");
    form.DirHedPath = path(QStringLiteral("DIR.HED"));
    form.DebugEnginePath = engine;
    // A watch added before the run is evaluated at the first stop.
    form.Watch->addExpression(QStringLiteral("所持金 + 1"));

    form.Timer1Timer();
    form.DebugStart1->trigger();
    // Variables appearing marks the stop; 20 seconds leaves room to compile, link and launch, and
    // on failure the kit output is printed.
    ASSERT_TRUE(waitUntil([&] { return form.Variables->tree()->topLevelItemCount() > 0; }, 20000))
        << form.KitOutput->toPlainText().toStdString();
    // The page opened at the line, which is marked; the bands show the stop.
    ASSERT_NE(form.ChildForm1(), nullptr);
    EXPECT_EQ(QFileInfo(form.ChildForm1()->FilePath).fileName(), QStringLiteral("サブ.adv"));
    EXPECT_EQ(currentEditor()->currentLine(), 2);
    EXPECT_EQ(currentEditor()->caretLineAndColumn().first, 2);
    EXPECT_EQ(linesOf(*currentEditor()), QList<int>{2});
    EXPECT_TRUE(form.VariablesBand->isVisible());
    // At least the stopped frame and its caller; item 1 is clicked further down.
    EXPECT_GE(form.CallStack->list()->count(), 2);
    const auto money = form.Variables->tree()->findItems(QStringLiteral("所持金"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(money.size(), 1);
    // 100 comes from the first line of kSub, which runs before the stop.
    EXPECT_EQ(money[0]->text(1), QStringLiteral("100"));
    // Watch values arrive asynchronously, so the test waits for the text; 101 is 100 + 1.
    ASSERT_TRUE(waitUntil([&] { return !form.Watch->tree()->topLevelItem(0)->text(1).isEmpty(); }));
    EXPECT_EQ(form.Watch->tree()->topLevelItem(0)->text(1), QStringLiteral("101"));
    // Expressions typed while stopped get their value at once; one the
    // engine cannot read says so.
    for (const QString &typed : {QStringLiteral("所持金 * 2"), QStringLiteral("所持金 ==")}) {
        form.Watch->entry()->setText(typed);
        emit form.Watch->entry()->returnPressed();
    }
    // Row 2 is evaluated last, so waiting on it covers both; 200 is 100 * 2, and the malformed
    // expression reports an error instead.
    ASSERT_TRUE(waitUntil([&] { return !form.Watch->tree()->topLevelItem(2)->text(1).isEmpty(); }));
    EXPECT_EQ(form.Watch->tree()->topLevelItem(1)->text(1), QStringLiteral("200"));
    EXPECT_TRUE(form.Watch->tree()->topLevelItem(2)->text(1).startsWith(QStringLiteral("エラー: ")));
    // While the game runs under the debugger, the build buttons wait.
    form.Timer1Timer();
    // ToolButton12 carries the build action, which stays disabled while the session runs.
    EXPECT_FALSE(form.ToolButton12->defaultAction()->isEnabled());
    EXPECT_TRUE(form.StepOver1->isEnabled());

    // F10 over the call: the next line, and the money that changed stands out.
    form.StepOver1->trigger();
    ASSERT_TRUE(waitUntil([&] { return currentEditor()->currentLine() == 3; }, 10000));
    // The tree is read only after it is enabled again; 120 is 100 plus the 20 added by the call.
    ASSERT_TRUE(waitUntil([&] { return form.Variables->tree()->isEnabled(); }));
    EXPECT_TRUE(form.Variables->isChanged(QStringLiteral("所持金")));
    EXPECT_EQ(form.Variables->tree()
                  ->findItems(QStringLiteral("所持金"), Qt::MatchExactly | Qt::MatchRecursive)
                  .value(0)
                  ->text(1),
              QStringLiteral("120"));

    // A value changed in place; the name under the mouse shows its value.
    QTreeWidgetItem *moneyRow =
        form.Variables->tree()->findItems(QStringLiteral("所持金"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    // Editing the value column sends the new value to the engine; hexadecimal 0x10 comes back
    // shown as 16.
    moneyRow->setText(1, QStringLiteral("0x10"));
    ASSERT_TRUE(waitUntil([&] { return moneyRow->text(1) == QStringLiteral("16"); }));
    // Emitting the signal stands for the mouse resting on the name; the answer appears as a tool
    // tip of the form "name = value".
    emit currentEditor()->nameValueAsked(QStringLiteral("所持金"), form.mapToGlobal(QPoint(50, 50)));
    EXPECT_TRUE(waitUntil([&] { return QToolTip::text() == QStringLiteral("所持金 = 16"); }, 5000))
        << QToolTip::text().toStdString();

    // A frame of the call stack clicked: its place opens, the stop stays marked.
    ScenarioEditor *stoppedIn = currentEditor();
    emit form.CallStack->list()->itemClicked(form.CallStack->list()->item(1));
    EXPECT_EQ(QFileInfo(form.ChildForm1()->FilePath).fileName(), QStringLiteral("main.adv"));
    EXPECT_EQ(currentEditor()->caretLineAndColumn().first, 3);
    EXPECT_EQ(stoppedIn->currentLine(), 3);

    // Shift+F5: the engine ends, the band says so, the kit's tools are back.
    form.Timer1Timer();
    form.DebugStop1->trigger();
    ASSERT_TRUE(waitUntil([&] { return !form.Debugger->isActive(); }, 10000));
    // A currentLine of 0 means the stop marker was removed.
    EXPECT_EQ(stoppedIn->currentLine(), 0);
    EXPECT_TRUE(form.KitOutput->toPlainText().contains(QStringLiteral("デバッグ: ")));
    form.Timer1Timer();
    // After another Timer1Timer refresh, the build action is enabled again.
    EXPECT_TRUE(form.ToolButton12->defaultAction()->isEnabled());
}
