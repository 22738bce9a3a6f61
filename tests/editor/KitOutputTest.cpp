// The kit output band: a fake compiler prints places and Japanese messages;
// clicks, Enter and F4 open the documents at those places.
#include "KitOutput.h"
#include "KitOutputPane.h"
#include "MainWindowFixture.h"

#include "Codec.h"
#include "../platform/FakeToolLog.h"

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTimer>

namespace {

using kitoutput::Severity;

// Each case gives the file, line and column (0 when the form has no column) and the exact span the
// pane underlines; only the first place in a line counts, a leading "Error: " or spaces are not
// part of it, and times, process tags and non-numeric lines give no place.
TEST(KitOutputLines, EachPlaceFormGivesFileLineAndColumn)
{
    const struct
    {
        const char *line;
        const char *file;   // nullptr: no place
        int lineNumber, column;
        const char *underlined;
    } cases[] = {
        {"main.adv line 12 column 5: エラー: x", "main.adv", 12, 5, "main.adv line 12 column 5"},
        {"sub/表 b.adv(7): warning W1: y", "sub/表 b.adv", 7, 0, "sub/表 b.adv(7)"},
        {"a.adv(7,3): error C2: z", "a.adv", 7, 3, "a.adv(7,3)"},
        {"  /abs/a.adv:40:2: 警告 q", "/abs/a.adv", 40, 2, "/abs/a.adv:40:2"},
        {"a.adv:9: note: r", "a.adv", 9, 0, "a.adv:9"},
        {"x.adv(3): see y.adv line 4 column 1: s", "x.adv", 3, 0, "x.adv(3)"},
        {"Error: /abs/start.adv(4): z", "/abs/start.adv", 4, 0, "/abs/start.adv(4)"},
        {"/p/表 a.adv line 2 column 9: Warning: w", "/p/表 a.adv", 2, 9, "/p/表 a.adv line 2 column 9"},
        {"12:30:45 compiling", nullptr, 0, 0, ""},
        {"(xsystem35:4242): Gtk-WARNING **: 21:54:06.143: cannot open display", nullptr, 0, 0, ""},
        {"Note: 09:15: begun", nullptr, 0, 0, ""},
        {"compiling a.adv", nullptr, 0, 0, ""},
        {"a.adv(x): no", nullptr, 0, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        const std::optional<kitoutput::PlaceInLine> found = kitoutput::placeIn(line);
        if (!c.file) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->place.file, QString::fromUtf8(c.file));
        EXPECT_EQ(found->place.line, c.lineNumber);
        EXPECT_EQ(found->place.column, c.column);
        // start and length index into the line itself, so the pane can underline just the place.
        EXPECT_EQ(line.mid(found->start, found->length), QString::fromUtf8(c.underlined));
    }
}

TEST(KitOutputLines, ErrorAndWarningAreToldByTheirWords)
{
    // Both English and Japanese words count; when both words appear, error wins; the count summary
    // gives no severity; and after a place, a message beginning "Warning" stays a warning though
    // it mentions an error.
    const std::pair<const char *, Severity> cases[] = {
        {"a.adv(1): error C1: x", Severity::Error},   {"ERROR: y", Severity::Error},
        {"構文エラーです", Severity::Error},           {"a.adv(2): Warning: z", Severity::Warning},
        {"警告: 未使用の変数", Severity::Warning},     {"warning and error", Severity::Error},
        {"0 errors, 0 warnings", Severity::None},      {"リンク終了", Severity::None},
        {"a.adv line 2 column 1: Warning: an error in a message", Severity::Warning},
    };
    for (const auto &[line, severity] : cases)
        EXPECT_EQ(kitoutput::severityOf(QString::fromUtf8(line)), severity) << line;
}

TEST(KitOutputLines, AMessageIsWhatFollowsItsPlaceAndAnErrorUnlessItSaysWarning)
{
    const struct
    {
        const char *line;
        Severity severity;
        const char *text;
    } cases[] = {
        {"src/a.adv line 3 column 11: Warning: ZU", Severity::Warning, "Warning: ZU"},
        {"src/a.adv line 4 column 1: 警告: 使われないラベル", Severity::Warning, "警告: 使われないラベル"},
        {"src/a.adv line 4 column 1: unexpected ':'", Severity::Error, "unexpected ':'"},
        {"a.adv(2): error C1: x", Severity::Error, "error C1: x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<kitoutput::Message> message = kitoutput::messageIn(QString::fromUtf8(c.line));
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->severity, c.severity);
        EXPECT_EQ(message->text, QString::fromUtf8(c.text));
    }
    // A scenario line that ends in "1:" names no file, so it gives no message.
    EXPECT_FALSE(kitoutput::messageIn(QStringLiteral("'ランス' ZU 1:")).has_value());
}

class KitOutputTest : public MainWindowTest
{
protected:
    QString compiler;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The fake compiler lives in a folder whose name has a space and Japanese text.
        compiler = faketool::installAt(path("kit ツール/compiler"));
        QDir().mkpath(path("src"));
        writeScenario("src/a.adv", cp932::encode("*start:\r\n'一行目'\r\n'あいう'X 1:\r\nG 2:\r\n;five\r\n"));
        // This scenario uses LF alone, so places are found with either line ending.
        writeScenario("表 b.adv", cp932::encode("A:\nB0,1\n"));
    }
    void TearDown() override
    {
        // The variables steer the fake tool, so they are cleared before the next test starts it.
        for (const char *name : {"FAKE_TOOL_STDOUT", "FAKE_TOOL_STDERR", "FAKE_TOOL_EXIT", "FAKE_TOOL_WAIT_FOR"})
            qunsetenv(name);
        MainWindowTest::TearDown();
    }

    // The fake compiler prints these code page 932 lines on standard output
    // and these on standard error.
    void printing(const QStringList &out, const QStringList &err = {})
    {
        testenv::writeFile(path("out.txt"), cp932::encode(out.join("\r\n") + "\r\n"));
        qputenv("FAKE_TOOL_STDOUT", path("out.txt").toLocal8Bit());
        if (!err.isEmpty()) {
            testenv::writeFile(path("err.txt"), cp932::encode(err.join("\n") + "\n"));
            qputenv("FAKE_TOOL_STDERR", path("err.txt").toLocal8Bit());
        }
    }

    void compile(TMainForm1 &form)
    {
        form.CompilerPath = compiler;
        form.DirHedPath = path("DIR.HED");
        ui::guarded([&] { form.ToolButton12Click(); });
    }

    // Split on '\n', so the pane's lines are counted exactly as they are shown.
    QStringList paneLines() { return main->KitOutput->toPlainText().split(u'\n'); }

    int lineOfPane(const QString &start)
    {
        const QStringList lines = paneLines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(start))
                return i;
        // Records a failure and returns -1 when no pane line starts with the text.
        ADD_FAILURE() << "no pane line starts with " << start.toStdString();
        return -1;
    }

    // A left click on a line of the pane, as the mouse does it.
    void click(int lineNumber)
    {
        KitOutputPane *pane = main->KitOutput;
        QTextCursor cursor(pane->document()->findBlockByNumber(lineNumber));
        pane->setTextCursor(cursor);
        // Scrolling the line into view makes the cursor rectangle a point inside the viewport; 4
        // pixels to the right lands on the first character rather than the caret's edge.
        pane->ensureCursorVisible();
        const QPointF at = pane->cursorRect().center() + QPointF(4, 0);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, pane->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // The events go to the viewport, which is where a scroll area's text widget takes its
            // mouse input.
            QApplication::sendEvent(pane->viewport(), &event);
        }
    }

    // The document the place brought forward; it need not be the newest.
    TChildForm1 *active() { return qobject_cast<TChildForm1 *>(main->MdiArea1->activeSubWindow()); }

    // The active document's caret as line and column, both from 1, in characters.
    std::pair<int, int> caretLineAndColumn()
    {
        ScenarioEditor *editor = active()->editor();
        const QString before = editor->text().left(editor->caretPosition());
        const int lineStart = int(before.lastIndexOf(u'\n')) + 1;
        return {int(before.count(u'\n')) + 1, int(before.size()) - lineStart + 1};
    }
};

TEST_F(KitOutputTest, EachPlaceALineNamesOpensItsDocumentAtThatLineAndColumn)
{
    TMainForm1 &form = start();
    form.show();
    printing({QStringLiteral("コンパイル開始"), QStringLiteral("src/a.adv line 3 column 9: エラー: 未定義のコマンド"),
              QStringLiteral("src/a.adv(4): warning: 使われないラベル"), QStringLiteral("表 b.adv(2,3): error C9: 数値がありません")},
             {QStringLiteral("表 b.adv:1:2: 警告: 古い書き方"), QStringLiteral("src/a.adv:5: 注記")});
    compile(form);

    EXPECT_TRUE(form.KitOutputBand->isVisible());
    EXPECT_TRUE(form.KitOutputView->isChecked());
    const QStringList lines = paneLines();
    // One start line, four lines of output, two of error output and the exit line.
    ASSERT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
    // The 8 characters after "■ " are copied from the line itself, so only the rest of the start
    // line is compared.
    EXPECT_EQ(lines[0], QStringLiteral("■ %1  %2 %3（作業フォルダ %4）")
                            .arg(lines[0].mid(2, 8), compiler, path("DIR.HED"), QDir::currentPath()));
    EXPECT_EQ(lines[1], QStringLiteral("コンパイル開始"));
    EXPECT_EQ(lines[7], QStringLiteral("■ 終了コード 0"));

    const struct
    {
        const char *line;
        const char *file;
        int lineNumber, column;   // the caret, column in characters
    } places[] = {
        {"src/a.adv line 3", "src/a.adv", 3, 6},   // byte column 9 is after 'あいう'
        {"src/a.adv(4)", "src/a.adv", 4, 1},
        {"表 b.adv(2,3)", "表 b.adv", 2, 3},
        {"表 b.adv:1:2", "表 b.adv", 1, 2},
        {"src/a.adv:5", "src/a.adv", 5, 1},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.line);
        click(lineOfPane(QString::fromUtf8(place.line)));
        ASSERT_NE(active(), nullptr);
        EXPECT_EQ(active()->FilePath, path(QString::fromUtf8(place.file)));
        EXPECT_EQ(caretLineAndColumn(), std::make_pair(place.lineNumber, place.column));
    }
    // Each file opened once; the later places brought its document forward.
    EXPECT_EQ(form.documentCount(), 2);
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(KitOutputTest, F4AndShiftF4StepThroughThePlacesRoundTheEndAndEnterOpensOne)
{
    TMainForm1 &form = start();
    form.show();
    // The line without a place is skipped when stepping.
    printing({"src/a.adv(2): error", "no place here", "src/a.adv(4): error", "表 b.adv(1): warning"});
    compile(form);
    const auto caretLine = [&] { return caretLineAndColumn().first; };
    form.NextPlace1->trigger();
    EXPECT_EQ(caretLine(), 2);
    form.NextPlace1->trigger();
    EXPECT_EQ(caretLine(), 4);
    form.NextPlace1->trigger();
    EXPECT_EQ(active()->FilePath, path("表 b.adv"));
    form.NextPlace1->trigger();   // round to the first
    EXPECT_EQ(active()->FilePath, path("src/a.adv"));
    EXPECT_EQ(caretLine(), 2);
    form.PreviousPlace1->trigger();   // and back over the start
    EXPECT_EQ(active()->FilePath, path("表 b.adv"));
    form.PreviousPlace1->trigger();
    EXPECT_EQ(caretLine(), 4);
    // The pane selects the whole line of the place it has just opened.
    EXPECT_EQ(form.KitOutput->textCursor().selectedText(), QStringLiteral("src/a.adv(4): error"));

    QTextCursor onFirst(form.KitOutput->document()->findBlockByNumber(lineOfPane("src/a.adv(2)")));
    form.KitOutput->setTextCursor(onFirst);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.KitOutput, &enter);
    EXPECT_EQ(caretLine(), 2);
    EXPECT_EQ(form.documentCount(), 2);
}

TEST_F(KitOutputTest, AFileThatDoesNotExistGivesTheErrorAndNothingElse)
{
    TMainForm1 &form = start();
    form.show();
    printing({"gone.adv(3): error: x"});
    compile(form);
    click(lineOfPane("gone.adv"));
    // Exactly one message naming the full path, and no document opens.
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("ファイル \"%1\" を開けません: ファイルまたはフォルダがありません")
                              .arg(path("gone.adv"))});
    EXPECT_EQ(form.documentCount(), 0);
}

TEST_F(KitOutputTest, TheOutputShowsWhileTheToolRunsAndTheNextBuildClearsIt)
{
    TMainForm1 &form = start();
    form.show();
    printing({QStringLiteral("最初の行")});
    const QString release = path("release");
    // The fake tool waits until this file exists; the timer creates it once the pane shows the
    // first line, so seenWhileRunning proves output appeared while the tool still ran.
    qputenv("FAKE_TOOL_WAIT_FOR", release.toLocal8Bit());
    // The tool waits for the file until the pane has shown its first line;
    // the editor passes only through paint and timer events meanwhile.
    bool seenWhileRunning = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!seenWhileRunning && form.KitOutput->toPlainText().contains(QStringLiteral("最初の行"))) {
            seenWhileRunning = true;
            testenv::writeFile(release, "");
        }
    });
    watch.start(20);
    compile(form);
    EXPECT_TRUE(seenWhileRunning);

    qunsetenv("FAKE_TOOL_WAIT_FOR");
    qputenv("FAKE_TOOL_EXIT", "3");
    printing({"second build"});
    compile(form);
    // The start line, the one line of output and the exit line: nothing of the first build is
    // left.
    EXPECT_EQ(paneLines().size(), 3);
    EXPECT_EQ(paneLines().value(1), QStringLiteral("second build"));
    EXPECT_EQ(paneLines().value(2), QStringLiteral("■ 終了コード 3"));
}

// The open compiler writes UTF-8, whose Japanese is often valid code page
// 932 as well; the run's bytes decide, so it shows as written.
TEST_F(KitOutputTest, AUtf8ReportShowsAsWrittenWithItsWarningInTheWarningColour)
{
    TMainForm1 &form = start();
    testenv::writeFile(path("out.txt"), QStringLiteral("src/a.adv line 3 column 11: Warning: ZU\n'ランス' ZU 1:\n"
                                                       "src/a.adv line 4 column 1: error\n").toUtf8());
    qputenv("FAKE_TOOL_STDOUT", path("out.txt").toLocal8Bit());
    compile(form);
    EXPECT_EQ(paneLines().mid(1, 3), QStringList({QStringLiteral("src/a.adv line 3 column 11: Warning: ZU"),
                                                  QStringLiteral("'ランス' ZU 1:"), QStringLiteral("src/a.adv line 4 column 1: error")}));
    const auto colourOf = [&](int line) {
        QTextCursor cursor(main->KitOutput->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right);
        return cursor.charFormat().foreground().color();
    };
    // The warning, the line without a place and the error line each get a different colour.
    EXPECT_NE(colourOf(1), colourOf(2));
    EXPECT_NE(colourOf(1), colourOf(3));
    EXPECT_NE(colourOf(3), colourOf(2));
}

TEST_F(KitOutputTest, CompileLinkRunShowsEachToolAndEndsAtOneThatCannotStart)
{
    TMainForm1 &form = start();
    form.show();
    printing({"said"});
    form.CompilerPath = compiler;
    form.LinkerPath = path("kit ツール/missing");
    form.DecoderPath = compiler;
    form.DirHedPath = path("DIR.HED");
    // The #NL block names the linker header and the output archive in the game folder.
    testenv::writeFile(form.DirHedPath, "#NL\r\nL.HED\r\n/o/\r\n" + path("game/01_SA.ALD").toLocal8Bit() + "\r\n");
    QDir().mkpath(path("game"));
    ui::guarded([&] { form.ToolButton15Click(); });
    QStringList kept;
    for (const QString &line : paneLines())
        kept << (line.startsWith(QStringLiteral("■ ")) && line.contains(u'（') ? line.section(u' ', 3) : line);
    EXPECT_EQ(kept, QStringList({compiler + " " + path("DIR.HED") + "（作業フォルダ " + folder + "）",
                                 "said", "■ 終了コード 0",
                                 path("kit ツール/missing") + " " + path("DIR.HED") + "（作業フォルダ " + folder + "）",
                                 "■ 起動できませんでした",
                                 "■ リンカが失敗したため、後の手順 (実行) は行っていません"}));
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(KitOutputTest, TheLastTenThousandLinesStayAndCanBeCopied)
{
    TMainForm1 &form = start();
    QStringList many;
    for (int i = 1; i <= 12000; ++i)
        many << QStringLiteral("行 %1").arg(i);
    printing(many);
    compile(form);
    const QStringList lines = paneLines();
    ASSERT_EQ(lines.size(), KitOutputPane::kMaxLines);
    EXPECT_EQ(lines[0], QStringLiteral("行 2002"));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("行 12000"));

    form.KitOutput->selectAll();
    form.KitOutput->copy();
    // Copying the whole pane gives its lines joined by '\n'.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.join(u'\n'));
}

} // namespace
