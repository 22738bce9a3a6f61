// The main window: start-up, layout, menus and tool bar, enabling rules,
// view toggles, window arrangement, drops and exit.
#include "NamedControls.h"
#include "MainWindowFixture.h"

#include "Abortform.h"
#include "Commandform.h"
#include "Hedlist.h"
#include "Hedsource.h"
#include "Setform.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Lets the event loop run until it has nothing to do.
void settle()
{
    // The nested loop runs for a fixed 20 ms and then quits, so posted events and timers that fall
    // due in that window, such as the form's own enabling tick, are handled before the test reads
    // any state.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// The captions keep the order of documents(), so comparing them with a list of paths also checks
// the order in which the documents were opened.
QStringList captions(const QList<TChildForm1 *> &documents)
{
    QStringList out;
    for (TChildForm1 *document : documents)
        out << document->caption();
    return out;
}

} // namespace

// With no Vesk.ini in the working folder, every setting takes its default, and the settings folder
// is the working folder with a trailing slash.
TEST_F(MainWindowTest, StartsWithDefaultsWithoutSettingsFile)
{
    TMainForm1 &form = start();
    EXPECT_EQ(form.SettingsFolder, folder + QLatin1Char('/'));
    EXPECT_FALSE(form.InsertNewline);
    EXPECT_FALSE(form.AssociateAdv);
    EXPECT_TRUE(form.FlatToolBar);
    EXPECT_TRUE(form.CompilerPath.isEmpty());
    EXPECT_TRUE(form.DirHedPath.isEmpty());
    EXPECT_EQ(form.KitKind, 0);
    EXPECT_EQ(form.ChildForm1(), nullptr);
    EXPECT_TRUE(form.ToolButton1->autoRaise());

    // Before the first tick everything the rules govern is off.
    for (QToolButton *button : {form.ToolButton5, form.ToolButton7, form.ToolButton8, form.ToolButton9,
                                form.ToolButton11, form.ToolButton12, form.ToolButton13, form.ToolButton14,
                                form.ToolButton15})
        EXPECT_FALSE(button->isEnabled()) << button->toolTip().toStdString();
    // One tick of the timer, called by hand, applies the enabling rules. With no document and no
    // tool paths, the build buttons and the edit and search actions stay off, while the file
    // actions are on even though nothing is open.
    form.Timer1Timer();
    for (QToolButton *button : {form.ToolButton12, form.ToolButton13, form.ToolButton14, form.ToolButton15})
        EXPECT_FALSE(button->isEnabled());
    for (QAction *action : {form.Undo1, form.Cut1, form.Copy1, form.Paste1, form.Find1, form.Replace1})
        EXPECT_FALSE(action->isEnabled());
    for (QAction *action : {form.New1, form.Open1, form.Close1, form.Save1, form.SaveAs1, form.Print1})
        EXPECT_TRUE(action->isEnabled());

    // The bands can only report visible once the window is shown; under a hidden parent isVisible
    // is false whatever their own state.
    form.show();
    EXPECT_TRUE(form.CoolBar1->isVisible());
    EXPECT_TRUE(form.CoolBar2->isVisible());
    EXPECT_TRUE(form.ToolBar1->isVisible());
}

// The window carries the editor's icon (the About box's picture) for the
// window manager and the task bar, at their sizes.
TEST_F(MainWindowTest, CarriesTheEditorsIcon)
{
    // Each size must be present as its own pixmap and must match aboutIconPicture pixel for pixel,
    // so a single scaled image would fail at 16, 32, 48 or 256.
    const QIcon icon = start().windowIcon();
    for (const int size : {16, 32, 48, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(icon.pixmap(size).toImage(), aboutIconPicture(size).toImage()) << size;
    }
}

TEST_F(MainWindowTest, ReadsSettingsOfTheWorkingFolderAndKeepsThatFolder)
{
    // Going by the expectations below, Next maps to InsertNewline, Flat=0 turns FlatToolBar off
    // (and with it autoRaise), and System=2 becomes KitKind 2. The .ADV=1 entry still reads as
    // off.
    testenv::writeFile(path(QStringLiteral("Vesk.ini")),
                       "[VESK]\r\nNext=1\r\n.ADV=1\r\nFlat=0\r\nCompile=/kit/comp\r\nDIR.HED=/p/DIR.HED\r\n"
                       "System=2\r\n");
    TMainForm1 &form = start();
    // Moving the working folder after start proves that SettingsFolder was taken once at start and
    // is not derived from the current path later.
    QDir::setCurrent(testenv::freshFolder(QStringLiteral("elsewhere")));
    EXPECT_EQ(form.SettingsFolder, folder + QLatin1Char('/'));
    EXPECT_TRUE(form.InsertNewline);
    // The association is not there, so it reads as off.
    EXPECT_FALSE(form.AssociateAdv);
    EXPECT_FALSE(form.FlatToolBar);
    EXPECT_FALSE(form.ToolButton1->autoRaise());
    EXPECT_EQ(form.CompilerPath, QStringLiteral("/kit/comp"));
    EXPECT_EQ(form.DirHedPath, QStringLiteral("/p/DIR.HED"));
    EXPECT_EQ(form.KitKind, 2);

    // Only the compiler path is set, so the tick enables compile alone. Link needs LinkerPath, and
    // the chain needs the linker, compiler and decoder paths together, as the enabling test below
    // shows.
    form.Timer1Timer();
    EXPECT_TRUE(form.ToolButton12->isEnabled());
    EXPECT_FALSE(form.ToolButton13->isEnabled());
    EXPECT_FALSE(form.ToolButton14->isEnabled());
    EXPECT_FALSE(form.ToolButton15->isEnabled());
}

TEST_F(MainWindowTest, CreatesTheDialogsOnceHidden)
{
    TMainForm1 &form = start();
    // MainForm1 is a global that the start sets to the created main form.
    EXPECT_EQ(MainForm1, &form);
    const QList<QWidget *> dialogs = {form.AbortForm1(), form.CommandForm1(), form.SetForm1(),
                                      form.VeskHeaderSource1(), form.VeskHeaderList1()};
    for (QWidget *dialog : dialogs) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isVisible());
    }
    // Every modal dialog is answered Rejected, so triggering P1 returns at once. Exactly one modal
    // call is recorded, and its caption is SetForm1's object name, so P1 opens that dialog through
    // the seam.
    seam->onModal([](QDialog &) { return int(QDialog::Rejected); });
    form.P1->trigger();
    ASSERT_EQ(seam->calls().size(), 1u);
    EXPECT_EQ(seam->calls()[0].kind, QStringLiteral("modal"));
    EXPECT_EQ(seam->calls()[0].caption, form.SetForm1()->objectName());
}

TEST_F(MainWindowTest, MenusHaveTheirCaptionsShortcutsAndSeparators)
{
    TMainForm1 &form = start();
    // Each row holds the menu title followed by its entries, written as "text|shortcut" or as "-"
    // for a separator. Shorter rows are padded with null pointers up to 14 columns, and the loop
    // that builds the wanted list stops at the first null. For example, the settings row yields
    // the single entry "環境設定(&P)...|".
    const char *expected[][14] = {
        {"ファイル(&F)", "新規作成(&N)...|Ctrl+N", "新規プロジェクト(&J)...|", "ゲームからプロジェクトを作成(&G)...|", "開く(O)...|Ctrl+O", "閉じる(&C)|", "上書き保存(&S)|Ctrl+S",
         "名前を付けて保存(&A)...|", "印刷(&P)|Ctrl+P", "-", "終了(&X)|"},
        {"編集(&E)", "元に戻す(&U)|Ctrl+Z", "-", "切り取り(&T)|Ctrl+X", "コピー(&C)|Ctrl+C", "貼り付け(&P)|Ctrl+V"},
        {"検索(&S)", "検索(&F)...|Ctrl+F", "置換(&R)...|Ctrl+R", "-", "次のエラー箇所へ(&N)|F4",
         "前のエラー箇所へ(&P)|Shift+F4", "-", "定義へ移動(&D)|F12", "参照を検索(&U)|Shift+F12",
         "次の問題へ(&M)|F8", "前の問題へ(&B)|Shift+F8"},
        {"表示(&V)", "ツールバー(&B)|", "コマンドエクスプローラー(E)|", "ワンポイントヘルプ(&H)|",
         "アウトライン(&L)|", "問題一覧(&M)|", "キット出力(&K)|",
         "構文の色分け(&Y)|", "入力補完(&I)|", "-",
         "重ねて表示(&C)|", "上下に並べて表示(&H)|", "左右に並べて表示(&V)|"},
        {"ビルド(&B)", "コンパイル(&C)|F7", "リンカ(&L)|Shift+F7", "実行(&R)|Ctrl+F5", "コンパイル->リンカ->実行(&A)|Ctrl+Shift+F5"},
        {"デバッグ(&D)", "デバッグ開始/続行(&S)|F5", "ステップオーバー(&O)|F10", "ステップイン(&I)|F11",
         "ステップアウト(&U)|Shift+F11", "一時停止(&P)|", "-", "デバッグ停止(&E)|Shift+F5", "-",
         "ブレークポイントの設定/解除(&B)|F9", "-", "変数|", "呼び出し履歴|", "ウォッチ|"},
        {"設定(&O)", "環境設定(&P)...|"},
        {"ヘルプ(&H)", "目次(&C)|", "キーワード検索(&I)|", "-", "System3xのヘルプ(&S)|", "-", "バージョン情報(&A)...|"},
    };
    const QList<QAction *> menus = form.menuBar()->actions();
    // Exactly eight top-level menus, in the order of the rows above.
    ASSERT_EQ(menus.size(), 8);
    for (int m = 0; m < 8; ++m) {
        EXPECT_EQ(menus[m]->text(), QString::fromUtf8(expected[m][0]));
        QStringList items;
        // An item with no shortcut gives "text|", because an empty QKeySequence converts to an
        // empty string.
        for (QAction *item : menus[m]->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-")
                                          : item->text() + QLatin1Char('|') + item->shortcut().toString());
        QStringList wanted;
        for (int i = 1; i < 14 && expected[m][i]; ++i)
            wanted << QString::fromUtf8(expected[m][i]);
        EXPECT_EQ(items, wanted);
    }
    // The three bands and syntax colouring start checked; the view-toggle test shows that N3, N4
    // and N5 drive ToolBar1, CoolBar1 and CoolBar2.
    for (QAction *toggle : {form.N3, form.N4, form.N5, form.ColouringView})
        EXPECT_TRUE(toggle->isChecked());
    // The build menu's items are the build buttons' own actions, which keep
    // their hints and explain themselves in the status bar.
    const QList<QAction *> build = form.Build1->actions();
    const QToolButton *buttons[] = {form.ToolButton12, form.ToolButton13, form.ToolButton14, form.ToolButton15};
    // The first four build menu items must be, in order, the default actions of buttons 12 to 15,
    // so one enabling state serves both the menu and the tool bar.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(build[i], buttons[i]->defaultAction());
        EXPECT_FALSE(build[i]->statusTip().isEmpty());
    }
    EXPECT_TRUE(form.Build1->toolTipsVisible());
    // The kit output band waits for the first tool run.
    EXPECT_FALSE(form.KitOutputView->isChecked());
}

TEST_F(MainWindowTest, ToolBarHasItsButtonsHintsAndSeparatorsInOrder)
{
    TMainForm1 &form = start();
    QStringList layout;
    // The walk follows the tool bar's own order: separators become "-" and each button is recorded
    // by its tooltip, so both order and grouping are checked. Every button must also be 22 high
    // and carry an icon.
    for (QAction *entry : form.ToolBar1->actions()) {
        if (entry->isSeparator()) {
            layout << QStringLiteral("-");
            continue;
        }
        auto *button = qobject_cast<QToolButton *>(form.ToolBar1->widgetForAction(entry));
        ASSERT_NE(button, nullptr);
        layout << button->toolTip();
        EXPECT_EQ(button->height(), 22);
        // ToolButton17, the button whose menu is checked below, is 34 wide; every other button is
        // 23.
        EXPECT_EQ(button->width(), button == form.ToolButton17 ? 34 : 23);
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_EQ(layout, QStringList({"新規作成", "ファイルを開く", "保存", "-", "元に戻す", "切り取り", "コピー", "貼り付け",
                                   "検索", "-", "コンパイル", "リンカ", "実行", "コンパイル->リンカ->実行", "-",
                                   "アドイン起動", "-", "ヘルプ"}));
    // A button and the menu item of one command share their action.
    EXPECT_EQ(form.ToolButton1->defaultAction(), form.New1);
    EXPECT_EQ(form.ToolButton5->defaultAction(), form.Undo1);
    EXPECT_EQ(form.ToolButton19->defaultAction(), form.Contents1);
    ASSERT_NE(form.ToolButton17->menu(), nullptr);
    EXPECT_EQ(form.ToolButton17->menu()->actions(),
              QList<QAction *>({form.GraphicALDPIXA1, form.MusicALDONKA1}));
    EXPECT_EQ(form.GraphicALDPIXA1->text(), QStringLiteral("Graphic-ALD作成(PIXA)"));
    EXPECT_EQ(form.MusicALDONKA1->text(), QStringLiteral("Music-ALD作成(ONKA)"));
}

TEST_F(MainWindowTest, LayoutHasTheFormsSizes)
{
    TMainForm1 &form = start();
    // The window is shown and the loop settles before any size is read, because layout runs only
    // on show.
    form.show();
    settle();
    EXPECT_EQ(form.size(), QSize(543, 375));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("VESK"));
    EXPECT_EQ(form.ToolBar1->height(), 27);
    EXPECT_EQ(form.CoolBar1->width(), 129);
    EXPECT_EQ(form.CoolBar2->height(), 73);
    // CoolBar2 spans the whole width of the central widget.
    EXPECT_EQ(form.CoolBar2->width(), form.centralWidget()->width());
    EXPECT_EQ(form.PageControl1->count(), 2);
    EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("TreeList"));
    EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("IndexList"));
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_TRUE(form.RichEdit1->isReadOnly());
    EXPECT_EQ(form.RichEdit1->toolTip(), QStringLiteral("ワンポイントヘルプ"));
}

TEST_F(MainWindowTest, EnablingRulesFollowTheStateWithoutBeingCalled)
{
    TMainForm1 &form = start();
    // Timer1Timer is never called in this test; each settle gives the form's own timer the chance
    // to tick, proving that the rules apply by themselves.
    settle();
    EXPECT_FALSE(form.Find1->isEnabled());
    form.New1->trigger();
    settle();
    for (QAction *action : {form.Undo1, form.Cut1, form.Copy1, form.Paste1, form.Find1, form.Replace1})
        EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(form.ToolButton11->isEnabled());

    // The path field is assigned directly with no notification, so only the next tick can pick it
    // up. With the linker path alone, link comes on but the chain stays off until the compiler and
    // decoder paths are also set.
    form.LinkerPath = QStringLiteral("/kit/link");
    settle();
    EXPECT_TRUE(form.ToolButton13->isEnabled());
    EXPECT_FALSE(form.ToolButton15->isEnabled());
    form.CompilerPath = QStringLiteral("/kit/comp");
    form.DecoderPath = QStringLiteral("/kit/run");
    settle();
    EXPECT_TRUE(form.ToolButton15->isEnabled());

    // Closing the only document turns search off again at the next tick.
    form.Close1->trigger();
    settle();
    EXPECT_FALSE(form.Find1->isEnabled());
}

TEST_F(MainWindowTest, ViewTogglesFlipCheckMarkAndVisibility)
{
    TMainForm1 &form = start();
    form.show();
    const std::pair<QAction *, QWidget *> toggles[] = {
        {form.N3, form.ToolBar1}, {form.N4, form.CoolBar1}, {form.N5, form.CoolBar2}};
    // Each part starts checked and visible, so odd clicks hide it and even clicks show it: click 1
    // hides, 2 shows, 3 hides. The part is left hidden, which is why each toggle is run on its own
    // part only.
    for (auto [action, part] : toggles) {
        for (int click = 1; click <= 3; ++click) {
            action->trigger();
            const bool shown = click % 2 == 0;
            EXPECT_EQ(action->isChecked(), shown) << action->text().toStdString() << " click " << click;
            EXPECT_EQ(part->isVisible(), shown) << action->text().toStdString() << " click " << click;
        }
    }
}

TEST_F(MainWindowTest, TilesStackedFullWidthAndSideBySideFullHeight)
{
    TMainForm1 &form = start();
    form.show();
    // Three documents are created directly through New1Click, and then the loop settles before
    // tiling.
    for (int i = 0; i < 3; ++i)
        form.New1Click();
    settle();
    // The viewport's rectangle is the space that tiling has to fill.
    const QRect area = form.MdiArea1->viewport()->rect();

    form.Tile1->trigger();
    QList<QRect> frames;
    for (TChildForm1 *document : form.documents())
        frames << document->geometry();
    // Frames are sorted by their top edge, because documents() need not list the documents in
    // their on-screen order.
    std::sort(frames.begin(), frames.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    int y = 0;
    for (const QRect &frame : frames) {
        EXPECT_EQ(frame.left(), 0);
        EXPECT_EQ(frame.width(), area.width());
        EXPECT_EQ(frame.top(), y);
        y += frame.height();
    }
    // The heights add up exactly to the area's height, so the frames leave no gap and do not
    // overlap; the side-by-side check below does the same with widths.
    EXPECT_EQ(y, area.height());

    form.Tile2->trigger();
    frames.clear();
    for (TChildForm1 *document : form.documents())
        frames << document->geometry();
    std::sort(frames.begin(), frames.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    int x = 0;
    for (const QRect &frame : frames) {
        EXPECT_EQ(frame.top(), 0);
        EXPECT_EQ(frame.height(), area.height());
        EXPECT_EQ(frame.left(), x);
        x += frame.width();
    }
    EXPECT_EQ(x, area.width());

    // After a cascade no document is maximized.
    form.Cascade1->trigger();
    for (TChildForm1 *document : form.documents())
        EXPECT_FALSE(document->isMaximized());
    // Arranging changes no current document.
    EXPECT_EQ(form.ChildForm1(), form.documents().last());
}

TEST_F(MainWindowTest, DroppedFilesOpenInOrderInNormalState)
{
    TMainForm1 &form = start();
    form.show();
    // Three files with different endings, one of them with no extension, must all open.
    const QStringList paths = {writeScenario("a.adv", "A\r\n"), writeScenario("b.txt", "B"),
                               writeScenario("c", "C")};
    QFile::setPermissions(paths[1], QFileDevice::ReadOwner);   // no read-only question on a drop
    drop(form, paths);
    // Documents open in drop order, and each caption is the file's absolute path. Each opens at
    // caret 0 and unmodified.
    EXPECT_EQ(captions(form.documents()), paths);
    for (TChildForm1 *document : form.documents()) {
        EXPECT_FALSE(document->isMaximized());
        EXPECT_EQ(document->FilePath, document->caption());
        EXPECT_EQ(document->editor()->caretPosition(), 0);
        EXPECT_FALSE(document->editor()->isModified());
    }
    EXPECT_EQ(form.ChildForm1()->caption(), paths.last());
    EXPECT_EQ(form.ChildForm1()->editor()->text(), QStringLiteral("C"));
    EXPECT_TRUE(seam->calls().empty()) << "a drop asks nothing";
}

TEST_F(MainWindowTest, UnreadableDroppedPathsAreReportedAndLeaveNoWindow)
{
    TMainForm1 &form = start();
    // A missing file and a folder are both paths that cannot be opened; the folder name also
    // covers non-ASCII paths.
    QStringList unopenable = {path(QStringLiteral("missing.adv")), path(QStringLiteral("フォルダ"))};
    QDir().mkpath(unopenable[1]);
    const QString locked = writeScenario("locked.adv", "L");
    QFile::setPermissions(locked, {});
    // Only where permissions hold (not for root).
    if (!QFile(locked).open(QIODevice::ReadOnly))
        unopenable << locked;
    // The unopenable paths sit between two readable files, so the test shows that a failure does
    // not stop the files after it from opening.
    sendDrop(form, QStringList{writeScenario("a.adv", "A")} + unopenable
                       + QStringList{writeScenario("c.adv", "C")});
    // The drop is over before anything opens or any error box shows.
    EXPECT_EQ(form.documentCount(), 0);
    // Opening is deferred to posted MetaCall events, so right after the drop there are no
    // documents and no calls to the seam.
    EXPECT_TRUE(seam->calls().empty());
    openDroppedFiles();
    EXPECT_EQ(captions(form.documents()), QStringList({path("a.adv"), path("c.adv")}));
    EXPECT_EQ(form.ChildForm1()->editor()->text(), QStringLiteral("C"));
    const QStringList texts = messageTexts();
    // One message per unopenable path, in drop order, each naming its own path; the locked file
    // counts only where opening it really failed.
    ASSERT_EQ(texts.size(), unopenable.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(texts[i].contains(unopenable[i])) << texts[i].toStdString();
}

TEST_F(MainWindowTest, ExitAsksAboutEveryModifiedDocumentBeforeClosingAny)
{
    // 新規作成1 is modified, 新規作成2 is not, 新規作成3 (the current one
    // unless the first is brought forward) is modified unless the case says
    // otherwise.
    struct Case
    {
        const char *what;
        bool currentModified;
        // Each reply is either an answer or, for the save dialog, a chosen path, where an empty
        // optional means the dialog was cancelled.
        std::vector<ScriptedSeam::Reply> replies;
        bool closes;
        QStringList asked;
        QStringList stayOpen;
        // When set, 新規作成1 is made the active document before close(), which changes the order of
        // the questions.
        bool firstInFront = false;
    };
    const QString saved = path(QStringLiteral("saved.adv"));
    // For example, in "Cancel at the second question" the answer No to 新規作成3 is followed by Cancel
    // on 新規作成1, yet all three stay open. So no document closes until every question has been
    // answered, and the unmodified 新規作成2 is never asked about.
    const Case cases[] = {
        {"No to both", true, {ui::Answer::No, ui::Answer::No}, true, {"新規作成3", "新規作成1"}, {"新規作成2"}},
        {"only another one modified", false, {ui::Answer::No}, true, {"新規作成1"}, {"新規作成2", "新規作成3"}},
        {"Cancel at the first question", true, {ui::Answer::Cancel}, false, {"新規作成3"},
         {"新規作成1", "新規作成2", "新規作成3"}},
        {"Cancel at the second question", true, {ui::Answer::No, ui::Answer::Cancel}, false,
         {"新規作成3", "新規作成1"}, {"新規作成1", "新規作成2", "新規作成3"}},
        {"the first brought forward is asked first", true, {ui::Answer::No, ui::Answer::No}, true,
         {"新規作成1", "新規作成3"}, {"新規作成2"}, true},
        {"Yes, then the save dialog cancelled", true, {ui::Answer::Yes, std::optional<QString>()}, false,
         {"新規作成3"}, {"新規作成1", "新規作成2", "新規作成3"}},
        {"Yes and saved, then No", true, {ui::Answer::Yes, std::optional(saved), ui::Answer::No}, true,
         {"新規作成3", "新規作成1"}, {"新規作成2"}},
    };
    // Every case starts from a fresh form, since resetting main destroys the previous one.
    // Removing saved.adv first makes the final file check depend on the saving case only.
    for (const Case &c : cases) {
        main.reset();
        QFile::remove(saved);
        TMainForm1 &form = start();
        form.show();
        // The empty text leaves 新規作成2 unmodified, and "three" is typed into 新規作成3 only when the
        // case wants the current document modified.
        for (const char *text : {"one", "", "three"}) {
            form.New1Click();
            if (*text && (c.currentModified || QByteArray(text) != "three"))
                form.ChildForm1()->editor()->replaceSelection(QString::fromUtf8(text));
        }
        if (c.firstInFront)
            form.MdiArea1->setActiveSubWindow(form.documents().constFirst());
        // Clearing the seam discards the calls made during set-up, so the messages below are only
        // the exit questions.
        seam->clear();
        seam->queue(c.replies);

        EXPECT_EQ(form.close(), c.closes) << c.what;

        QStringList asked;
        for (const ScriptedSeam::Call &call : seam->messages()) {
            EXPECT_EQ(call.caption, QStringLiteral("VESK")) << c.what;
            EXPECT_EQ(call.buttons, ui::Buttons::YesNoCancel) << c.what;
            // Each question is the document's caption followed by a fixed suffix, so chopping the
            // suffix's length leaves the caption. For example, "新規作成3" plus the suffix gives back
            // "新規作成3".
            asked << call.text.chopped(QStringLiteral("への変更を保存しますか？").size());
        }
        EXPECT_EQ(asked, c.asked) << c.what;
        QStringList open = captions(form.documents());
        open.sort();
        EXPECT_EQ(open, c.stayOpen) << c.what;
        // Documents still open keep their modified flags; only 新規作成1, and 新規作成3 when it was typed
        // into, are modified.
        for (TChildForm1 *document : form.documents())
            EXPECT_EQ(document->editor()->isModified(),
                      document->caption() == "新規作成1" || (document->caption() == "新規作成3" && c.currentModified))
                << c.what;
    }
    // The save chooses saved.adv and writes "three". The file survives the loop only because the
    // saving case is the last entry in the table.
    EXPECT_EQ(testenv::readFile(saved), QByteArray("three"));
}

TEST_F(MainWindowTest, ExitWhoseSaveFailsDoesNotClose)
{
    TMainForm1 &form = start();
    form.show();
    const QString file = writeScenario("locked.adv", "old");
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    drop(form, {file});
    form.ChildForm1()->editor()->replaceSelection(QStringLiteral("new "));
    seam->answer(ui::Answer::Yes);   // save?
    seam->choose(file);              // the save dialog
    seam->answer(ui::Answer::No);    // keep read-only
    // The queued answers accept the save, pick the same read-only file and refuse to make it
    // writable. The save therefore fails, close() returns false, the document stays modified, the
    // file keeps "old", and the last message names it.
    EXPECT_FALSE(form.close());
    EXPECT_EQ(form.documentCount(), 1);
    EXPECT_TRUE(form.ChildForm1()->editor()->isModified());
    EXPECT_EQ(testenv::readFile(file), QByteArray("old"));
    EXPECT_TRUE(messageTexts().last().contains(file));
}

TEST_F(MainWindowTest, CommandLineFilesOpenLikeDroppedOnes)
{
    TMainForm1 &form = start();
    form.show();
    writeScenario("given.adv", "\x82\xa0");
    // The relative name is resolved against the working folder, so the caption is the absolute
    // path. Command-line documents open unmaximized, like dropped ones.
    form.openCommandLineFiles({QStringLiteral("given.adv")});
    ASSERT_EQ(form.documentCount(), 1);
    EXPECT_EQ(form.ChildForm1()->caption(), path(QStringLiteral("given.adv")));
    EXPECT_FALSE(form.ChildForm1()->isMaximized());
    EXPECT_EQ(form.ChildForm1()->editor()->text(), QStringLiteral("あ"));

    // One that cannot be opened is reported, leaves no window, and does not
    // keep the others from opening.
    writeScenario("next.adv", "N");
    // gone.adv does not exist: it is reported once and leaves no window, while next.adv after it
    // still opens as the second document.
    form.openCommandLineFiles({QStringLiteral("gone.adv"), QStringLiteral("next.adv")});
    EXPECT_EQ(captions(form.documents()), QStringList({path("given.adv"), path("next.adv")}));
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].contains(path("gone.adv")));
}

TEST_F(MainWindowTest, MenuShortcutsReachTheMainWindowFromATextArea)
{
    TMainForm1 &form = start();
    form.show();
    form.New1Click();
    // The editor's focus proxy is the widget that actually receives typing, so it is the one that
    // has to let shortcuts through.
    QWidget *text = form.ChildForm1()->editor()->focusProxy();
    ASSERT_NE(text, nullptr);
    // A text area that takes the override keeps the key from the shortcut.
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V, Qt::Key_F, Qt::Key_R, Qt::Key_S}) {
        // The override event starts out ignored. If the text widget accepted it, Ctrl plus the key
        // would stay in the widget and the menu shortcut would never fire, so each one must come
        // back still ignored.
        QKeyEvent override(QEvent::ShortcutOverride, key, Qt::ControlModifier);
        override.ignore();
        QApplication::sendEvent(text, &override);
        EXPECT_FALSE(override.isAccepted()) << QKeySequence(key | Qt::CTRL).toString().toStdString();
    }
    // A plain letter must still be accepted, so the shortcut handling does not swallow ordinary
    // typing.
    QKeyEvent typing(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    typing.ignore();
    QApplication::sendEvent(text, &typing);
    EXPECT_TRUE(typing.isAccepted());
}

TEST_F(MainWindowTest, FilesDroppedOnATextAreaOpenInsteadOfPastingTheirPath)
{
    TMainForm1 &form = start();
    form.show();
    form.New1Click();
    ScenarioEditor *editor = form.ChildForm1()->editor();
    // In a scroll area, drag and drop events are delivered to the viewport, so the drop is aimed
    // there.
    auto *area = qobject_cast<QAbstractScrollArea *>(editor->focusProxy());
    ASSERT_NE(area, nullptr);
    QWidget *target = area->viewport();
    const QString file = writeScenario("dropped.adv", "dropped");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    // The data also carries the path as text, which a text area would otherwise paste.
    data.setText(file);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    openDroppedFiles();
    // The editor stays empty, and the file opens as a second document that becomes the current
    // one.
    EXPECT_TRUE(editor->text().isEmpty());
    ASSERT_EQ(form.documentCount(), 2);
    EXPECT_EQ(form.ChildForm1()->caption(), file);
}

TEST_F(MainWindowTest, EveryControlHasANameOfItsOwn)
{
    TMainForm1 &form = start();
    form.show();
    form.New1Click();
    // Each window is shown so that its controls exist and are laid out before the names are
    // checked. unnamedControls runs a second time only to list the offenders, and dialogs are
    // hidden again afterwards.
    for (QWidget *window : std::initializer_list<QWidget *>{&form, form.SetForm1(), form.VeskHeaderList1(),
                                                             form.VeskHeaderSource1(), form.CommandForm1()}) {
        window->show();
        EXPECT_TRUE(unnamedControls(*window).isEmpty())
            << window->objectName().toStdString() << ":\n" << unnamedControls(*window).join(u'\n').toStdString();
        if (window != &form)
            window->hide();
    }
}
