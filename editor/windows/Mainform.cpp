/*
 * Builds the editor's main window and routes each menu, tool-bar and panel command to the document
 * in front. The constructor builds the actions before the menus and tool bar that show them, then
 * the panels, the MDI area and the find and replace dialogs. It also hooks Timer1Timer to the
 * event loop's aboutToBlock, so the enabling rules follow events. Open documents are kept as
 * QPointers in m_documents; ChildForm1 picks the front one, and forgetDocument with keepMaximized
 * carries a maximized state over to the document that comes up next. Closing asks each modified
 * document before deleting any, and createForms builds the dialogs and wires the settings dialog
 * to the two header dialogs.
 */
#include "Mainform.h"

#include "Abortform.h"
#include "Childform.h"
#include "Commandform.h"
#include "DebugSession.h"
#include "ExplorerView.h"
#include "Etc.h"
#include "Folders.h"
#include "Hedlist.h"
#include "Hedsource.h"
#include "KeyboardClicks.h"
#include "ScenarioEditor.h"
#include "SearchDialogs.h"
#include "Setform.h"
#include "SettingsFile.h"
#include "Tiling.h"
#include "ToolBarPictures.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

// Points at the main window; set by its constructor and cleared by its destructor only while it
// still points there.
TMainForm1 *MainForm1 = nullptr;

namespace {

// A default-constructed QKeySequence leaves the action without a shortcut.
QAction *makeAction(QObject *parent, const QString &text, const QKeySequence &shortcut = {})
{
    auto *action = new QAction(text, parent);
    action->setShortcut(shortcut);
    return action;
}

} // namespace

TMainForm1::TMainForm1(QWidget *parent)
    : QMainWindow(parent)
{
    MainForm1 = this;
    setObjectName(QStringLiteral("MainForm1"));
    setWindowTitle(QStringLiteral("VESK"));
    setWindowIcon(aboutIcon());
    setContextMenuPolicy(Qt::NoContextMenu);

    readSettings();
    // buildActions comes before buildMenus and buildToolBar, which add the actions it stores in
    // the members.
    buildActions();
    buildMenus();
    buildToolBar();
    buildBuildMenu();
    buildPanels();
    buildKitOutput();
    buildDebugger();
    buildCompletion();
    buildProject();

    // Both dialogs are children of the main window and reused for every search; the whole-word box
    // is hidden, though wholeWord() is still passed to the editor.
    m_findDialog = new FindDialog(this);
    m_replaceDialog = new ReplaceDialog(this);
    m_findDialog->WholeWordBox->hide();
    m_replaceDialog->WholeWordBox->hide();
    connect(m_findDialog, &FindDialog::findNext, this, ui::handler(this, &TMainForm1::FindDialog1Find));
    connect(m_replaceDialog, &FindDialog::findNext, this, ui::handler(this, &TMainForm1::ReplaceDialog1Find));
    // Replace-one and find-next in the replace dialog both go through ReplaceDialog1Find, which
    // replaces a selection before searching on.
    connect(m_replaceDialog, &ReplaceDialog::replaceOne, this, ui::handler(this, &TMainForm1::ReplaceDialog1Find));
    // Replace-all acts on the document in front only.
    connect(m_replaceDialog, &ReplaceDialog::replaceAll, this, ui::handler(this, &TMainForm1::replaceAllInCurrent));

    // keepMaximized runs on each activation, to maximize the document that comes up after a
    // maximized one closed.
    connect(MdiArea1, &QMdiArea::subWindowActivated, this, &TMainForm1::keepMaximized);
    applyFlatToolBar();
    setAcceptDrops(true);
    // Until the rules first run, everything they govern is off.
    for (QAction *action : {Undo1, Cut1, Copy1, Paste1, Find1, Replace1, GoToDefinition1, FindReferences1})
        action->setEnabled(false);
    // The four build buttons are reached through their default actions, which buildToolBar created
    // and connected.
    for (QToolButton *button : {ToolButton12, ToolButton13, ToolButton14, ToolButton15})
        button->defaultAction()->setEnabled(false);

    resize(543, 375);
    // Centres the window on the primary screen's available area; without a primary screen it keeps
    // its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The enabling rules are re-applied whenever the event loop has handled
    // what woke it and is about to sleep: every change of the values they
    // test comes from an event, so the state is never older than the last
    // one, and an idle editor spends nothing on them.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm1::Timer1Timer);
}

// m_ending makes rememberMaximized ignore the state changes of documents torn down here, so those
// changes do not reach the Maximized setting.
TMainForm1::~TMainForm1()
{
    // Bands and documents go away now, which is no choice of the author's.
    m_ending = true;
    // Documents go first, while the list they leave is still here; so do
    // those closed but not yet deleted.
    qDeleteAll(findChildren<TChildForm1 *>());
    // Checked first, so a pointer that another main window set is left alone.
    if (MainForm1 == this)
        MainForm1 = nullptr;
}

void TMainForm1::buildActions()
{
    // One row per action: the member it fills, its menu text, shortcut, slot, and an optional hint
    // used as the tool button's tooltip.
    struct Item
    {
        QAction *TMainForm1::*action;
        const char *text;
        QKeySequence shortcut;
        void (TMainForm1::*handler)();
        const char *hint;   // the tool button's hint, where one shows the action
    };
    const Item items[] = {
        {&TMainForm1::New1, "新規作成(&N)...", QKeySequence(Qt::CTRL | Qt::Key_N), &TMainForm1::New1Click, "新規作成"},
        {&TMainForm1::NewProject1, "新規プロジェクト(&J)...", {}, &TMainForm1::NewProject1Click, nullptr},
        {&TMainForm1::FromGame1, "ゲームからプロジェクトを作成(&G)...", {}, &TMainForm1::FromGame1Click, nullptr},
        {&TMainForm1::Open1, "開く(O)...", QKeySequence(Qt::CTRL | Qt::Key_O), &TMainForm1::Open1Click, "ファイルを開く"},
        {&TMainForm1::Close1, "閉じる(&C)", {}, &TMainForm1::Close1Click, nullptr},
        {&TMainForm1::Save1, "上書き保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S), &TMainForm1::Save1Click, "保存"},
        {&TMainForm1::SaveAs1, "名前を付けて保存(&A)...", {}, &TMainForm1::SaveAs1Click, nullptr},
        {&TMainForm1::Print1, "印刷(&P)", QKeySequence(Qt::CTRL | Qt::Key_P), &TMainForm1::Print1Click, nullptr},
        {&TMainForm1::Exit1, "終了(&X)", {}, &TMainForm1::Exit1Click, nullptr},
        {&TMainForm1::Undo1, "元に戻す(&U)", QKeySequence(Qt::CTRL | Qt::Key_Z), &TMainForm1::Undo1Click, "元に戻す"},
        {&TMainForm1::Cut1, "切り取り(&T)", QKeySequence(Qt::CTRL | Qt::Key_X), &TMainForm1::Cut1Click, "切り取り"},
        {&TMainForm1::Copy1, "コピー(&C)", QKeySequence(Qt::CTRL | Qt::Key_C), &TMainForm1::Copy1Click, "コピー"},
        {&TMainForm1::Paste1, "貼り付け(&P)", QKeySequence(Qt::CTRL | Qt::Key_V), &TMainForm1::Paste1Click, "貼り付け"},
        {&TMainForm1::Find1, "検索(&F)...", QKeySequence(Qt::CTRL | Qt::Key_F), &TMainForm1::Find1Click, "検索"},
        {&TMainForm1::Replace1, "置換(&R)...", QKeySequence(Qt::CTRL | Qt::Key_R), &TMainForm1::Replace1Click, nullptr},
        {&TMainForm1::N3, "ツールバー(&B)", {}, &TMainForm1::N3Click, nullptr},
        {&TMainForm1::N4, "コマンドエクスプローラー(E)", {}, &TMainForm1::N4Click, nullptr},
        {&TMainForm1::N5, "ワンポイントヘルプ(&H)", {}, &TMainForm1::N5Click, nullptr},
        {&TMainForm1::Cascade1, "重ねて表示(&C)", {}, &TMainForm1::Cascade1Click, nullptr},
        {&TMainForm1::Tile1, "上下に並べて表示(&H)", {}, &TMainForm1::Tile1Click, nullptr},
        {&TMainForm1::Tile2, "左右に並べて表示(&V)", {}, &TMainForm1::Tile2Click, nullptr},
        {&TMainForm1::P1, "環境設定(&P)...", {}, &TMainForm1::P1Click, nullptr},
        {&TMainForm1::Contents1, "目次(&C)", {}, &TMainForm1::Contents1Click, "ヘルプ"},
        {&TMainForm1::Keyword1, "キーワード検索(&I)", {}, &TMainForm1::Keyword1Click, nullptr},
        {&TMainForm1::System3xS1, "System3xのヘルプ(&S)", {}, &TMainForm1::System3xS1Click, nullptr},
        {&TMainForm1::About1, "バージョン情報(&A)...", {}, &TMainForm1::About1Click, nullptr},
        {&TMainForm1::GraphicALDPIXA1, "Graphic-ALD作成(PIXA)", {}, &TMainForm1::GraphicALDPIXA1Click, nullptr},
        {&TMainForm1::MusicALDONKA1, "Music-ALD作成(ONKA)", {}, &TMainForm1::MusicALDONKA1Click, nullptr},
    };
    for (const Item &item : items) {
        QAction *action = makeAction(this, QString::fromUtf8(item.text), item.shortcut);
        if (item.hint)
            action->setToolTip(QString::fromUtf8(item.hint));
        // Stores the action through the pointer to member, e.g. &TMainForm1::Save1 fills Save1.
        this->*item.action = action;
        addAction(action);   // shortcuts work while the tool bar or menu is hidden
    }
    // A second pass, so every member is set before any action is compared with N3, N4 or N5.
    for (const Item &item : items) {
        QAction *action = this->*item.action;
        if (action == N3 || action == N4 || action == N5) {
            action->setCheckable(true);
            action->setChecked(true);
            // The handler sets the check mark itself, from the one it finds.
            connect(action, &QAction::triggered, this, [this, action, handler = item.handler] {
                // Triggering a checkable action has already flipped its mark; flipping it back
                // hands the handler the mark as it was before the click. Example: N3 checked and
                // clicked, Qt unchecks it, this checks it again, and N3Click reads true, hides the
                // tool bar and unchecks it.
                action->setChecked(!action->isChecked());
                ui::guarded([&] { (this->*handler)(); });
            });
        } else {
            connect(action, &QAction::triggered, this, ui::handler(this, item.handler));
        }
    }
}

void TMainForm1::buildMenus()
{
    auto menu = [this](const char *title, const char *name) {
        QMenu *m = menuBar()->addMenu(QString::fromUtf8(title));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    Menu1 = menu("ファイル(&F)", "Menu1");
    Menu1->addActions({New1, NewProject1, FromGame1, Open1, Close1, Save1, SaveAs1, Print1});
    Menu1->addSeparator();
    Menu1->addAction(Exit1);
    Menu2 = menu("編集(&E)", "Menu2");
    Menu2->addAction(Undo1);
    Menu2->addSeparator();
    Menu2->addActions({Cut1, Copy1, Paste1});
    Menu3 = menu("検索(&S)", "Menu3");
    Menu3->addActions({Find1, Replace1});
    Menu4 = menu("表示(&V)", "Menu4");
    Menu4->addActions({N3, N4, N5});
    Menu4->addSeparator();
    Menu4->addActions({Cascade1, Tile1, Tile2});
    O1 = menu("設定(&O)", "O1");
    O1->addAction(P1);
    Help1 = menu("ヘルプ(&H)", "Help1");
    Help1->addActions({Contents1, Keyword1});
    Help1->addSeparator();
    Help1->addAction(System3xS1);
    Help1->addSeparator();
    Help1->addAction(About1);
}

void TMainForm1::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setFixedHeight(27);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->layout()->setContentsMargins(1, 2, 1, 2);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // The build buttons' actions live here; the ビルド menu shows them too.
    auto buttonAction = [this](const char *hint, void (TMainForm1::*handler)()) {
        auto *action = new QAction(QString::fromUtf8(hint), this);
        action->setToolTip(QString::fromUtf8(hint));
        connect(action, &QAction::triggered, this, ui::handler(this, handler));
        return action;
    };
    struct Button
    {
        QToolButton *TMainForm1::*button;   // nullptr: a separator
        QAction *action;
        ToolBarPicture picture;
    };
    auto *addIns = new QAction(QStringLiteral("アドイン起動"), this);
    // Rows without a member become separators; the build actions are made here rather than in
    // buildActions, and addIns is connected to no slot here, its commands sitting in the button's
    // menu set up below.
    const Button buttons[] = {
        {&TMainForm1::ToolButton1, New1, ToolBarPicture::New},
        {&TMainForm1::ToolButton2, Open1, ToolBarPicture::Open},
        {&TMainForm1::ToolButton3, Save1, ToolBarPicture::Save},
        {nullptr, nullptr, {}},
        {&TMainForm1::ToolButton5, Undo1, ToolBarPicture::Undo},
        {&TMainForm1::ToolButton7, Cut1, ToolBarPicture::Cut},
        {&TMainForm1::ToolButton8, Copy1, ToolBarPicture::Copy},
        {&TMainForm1::ToolButton9, Paste1, ToolBarPicture::Paste},
        {&TMainForm1::ToolButton11, Find1, ToolBarPicture::Find},
        {nullptr, nullptr, {}},
        {&TMainForm1::ToolButton12, buttonAction("コンパイル", &TMainForm1::ToolButton12Click), ToolBarPicture::Compile},
        {&TMainForm1::ToolButton13, buttonAction("リンカ", &TMainForm1::ToolButton13Click), ToolBarPicture::Link},
        {&TMainForm1::ToolButton14, buttonAction("実行", &TMainForm1::ToolButton14Click), ToolBarPicture::Run},
        {&TMainForm1::ToolButton15, buttonAction("コンパイル->リンカ->実行", &TMainForm1::ToolButton15Click),
         ToolBarPicture::CompileLinkRun},
        {nullptr, nullptr, {}},
        {&TMainForm1::ToolButton17, addIns, ToolBarPicture::AddIn},
        {nullptr, nullptr, {}},
        {&TMainForm1::ToolButton19, Contents1, ToolBarPicture::Help},
    };
    for (const Button &entry : buttons) {
        if (!entry.button) {
            ToolBar1->addSeparator();
            continue;
        }
        auto *button = new QToolButton(ToolBar1);
        // The icon is set on the action rather than the button, so a menu that shows the same
        // action shows the same picture.
        entry.action->setIcon(toolBarPicture(entry.picture));
        button->setDefaultAction(entry.action);
        button->setFixedSize(23, 22);
        ToolBar1->addWidget(button);
        // Stores the button in its member, so ToolButton12 to 15 can reach their actions through
        // defaultAction.
        this->*entry.button = button;
    }

    auto *menu = new QMenu(ToolButton17);
    menu->addActions({GraphicALDPIXA1, MusicALDONKA1});
    ToolButton17->setMenu(menu);
    // MenuButtonPopup splits the button: its main part triggers the default action and its arrow
    // opens the ALD menu; the wider fixed size leaves room for the arrow.
    ToolButton17->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButton17->setFixedSize(34, 22);
}

void TMainForm1::buildPanels()
{
    auto *client = new QWidget(this);
    auto *grid = new QGridLayout(client);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    CoolBar1 = new QFrame(client);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setFixedWidth(129);
    PageControl1 = new QTabWidget(CoolBar1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("コマンドエクスプローラー"));
    // Both page tabs fit the narrow band, as they do with the platform's
    // compact tabs.
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 6px; }"));
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    Outline1 = new QTreeWidget(TabSheet1);
    Outline1->setObjectName(QStringLiteral("Outline1"));
    Outline1->setHeaderHidden(true);
    Outline1->setColumnCount(1);
    ListBox1 = new QListWidget(TabSheet2);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    for (auto [page, list] : {std::pair<QWidget *, QWidget *>{TabSheet1, Outline1}, {TabSheet2, ListBox1}}) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("TreeList"));
    PageControl1->addTab(TabSheet2, QStringLiteral("IndexList"));
    auto *bandLayout = new QVBoxLayout(CoolBar1);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addWidget(PageControl1);

    CoolBar2 = new QFrame(client);
    CoolBar2->setObjectName(QStringLiteral("CoolBar2"));
    CoolBar2->setFixedHeight(73);
    RichEdit1 = new QTextEdit(CoolBar2);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setToolTip(QStringLiteral("ワンポイントヘルプ"));
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *helpLayout = new QVBoxLayout(CoolBar2);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    helpLayout->addWidget(RichEdit1);

    MdiArea1 = new QMdiArea(client);
    MdiArea1->setObjectName(QStringLiteral("MdiArea1"));
    MdiArea1->setBackground(palette().brush(QPalette::Dark));

    // The explorer band takes row 0, column 0 beside the MDI area; the help band fills both
    // columns of row 1.
    grid->addWidget(CoolBar1, 0, 0);
    grid->addWidget(MdiArea1, 0, 1);
    grid->addWidget(CoolBar2, 1, 0, 1, 2);
    setCentralWidget(client);

    connect(Outline1, &QTreeWidget::itemClicked, this, ui::handler(this, &TMainForm1::Outline1Click));
    connect(Outline1, &QTreeWidget::itemDoubleClicked, this, ui::handler(this, &TMainForm1::Outline1DblClick));
    connect(ListBox1, &QListWidget::itemClicked, this, ui::handler(this, &TMainForm1::ListBox1Click));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, ui::handler(this, &TMainForm1::ListBox1DblClick));
    // The keyboard clicks and double-clicks rows as the mouse does.
    new KeyboardClicks(*Outline1, ui::handler(this, &TMainForm1::Outline1Click),
                       ui::handler(this, &TMainForm1::Outline1DblClick));
    new KeyboardClicks(*ListBox1, ui::handler(this, &TMainForm1::ListBox1Click),
                       ui::handler(this, &TMainForm1::ListBox1DblClick));
    setUpExplorer(*CoolBar1, *PageControl1, *Outline1, *ListBox1, SettingsFolder);
}

void TMainForm1::applyFlatToolBar()
{
    // Runs at construction and again on the settings dialog's settingsSaved, so a changed
    // FlatToolBar reaches every tool button, the build and add-in buttons included.
    for (QToolButton *button : ToolBar1->findChildren<QToolButton *>())
        button->setAutoRaise(FlatToolBar);
}

// --- Documents ----------------------------------------------------------

TChildForm1 *TMainForm1::ChildForm1() const
{
    // The window in front, which the author sees and types in; until the
    // area has brought one forward, the newest.
    if (auto *front = qobject_cast<TChildForm1 *>(MdiArea1->currentSubWindow()); front && m_documents.contains(front))
        return front;
    // m_documents holds QPointers, so entries of deleted windows read null and are skipped; the
    // last live entry is the newest document.
    for (auto it = m_documents.crbegin(); it != m_documents.crend(); ++it)
        if (*it)
            return *it;
    // Null when no document is open; every caller tests for it.
    return nullptr;
}

QList<TChildForm1 *> TMainForm1::documents() const
{
    // Copies out the live documents, oldest first, leaving out entries whose window is gone.
    QList<TChildForm1 *> open;
    for (const QPointer<TChildForm1> &document : m_documents)
        if (document)
            open.append(document);
    return open;
}

int TMainForm1::documentCount() const
{
    // Counts live windows only, not the stale entries of m_documents.
    return int(documents().size());
}

TChildForm1 *TMainForm1::createDocument()
{
    auto *document = new TChildForm1;
    connect(document, &TChildForm1::cutRequested, this, ui::handler(this, &TMainForm1::Cut1Click));
    connect(document, &TChildForm1::copyRequested, this, ui::handler(this, &TMainForm1::Copy1Click));
    connect(document, &TChildForm1::pasteRequested, this, ui::handler(this, &TMainForm1::Paste1Click));
    connect(document, &TChildForm1::closeRequested, this, &TMainForm1::closeSearchDialogs);
    connect(document, &TChildForm1::gone, this, &TMainForm1::forgetDocument);
    m_maximizeNextActive = false;   // a new window takes the state its opener gives it
    document->editor()->setColouring(SyntaxColouring);
    watchDocument(document);
    watchBreakpoints(document);
    document->editor()->setCompletion(CodeCompletion);
    document->editor()->setProjectNames(m_projectNames);
    // The document is listed before it joins the area, so ChildForm1 can already find it once it
    // becomes the current window.
    m_documents.append(document);
    // Coming forward or going back changes the state too; only maximizing
    // and restoring count.
    connect(document, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
        // Example: normal to maximized records true; maximized to minimized is skipped because the
        // new state is minimized, and a change that keeps the maximized flag, such as activation,
        // is skipped too.
        if (was.testFlag(Qt::WindowMaximized) != now.testFlag(Qt::WindowMaximized) && !now.testFlag(Qt::WindowMinimized))
            rememberMaximized(now.testFlag(Qt::WindowMaximized));
    });
    MdiArea1->addSubWindow(document);
    document->show();
    return document;
}

// Connected to each document's gone signal. removeAll returns the number removed, so only the
// first call for a window sets m_maximizeNextActive: true when it closed maximized and another
// document is left to come up.
void TMainForm1::forgetDocument(TChildForm1 *document)
{
    // A closed window is forgotten when it closes and again when it is
    // deleted; only the first time says what comes up next.
    if (m_documents.removeAll(document) > 0)
        m_maximizeNextActive = document->isMaximized() && documentCount() > 0;
}

void TMainForm1::rememberMaximized(bool maximized)
{
    // No write when nothing changed or while the destructor runs; otherwise the setting goes to
    // section VESK, key Maximized, with the write run inside ui::guarded.
    if (maximized == DocumentsMaximized || m_ending)
        return;
    DocumentsMaximized = maximized;
    ui::guarded([&] {
        SettingsFile(SettingsFolder).writeBool(QStringLiteral("VESK"), QStringLiteral("Maximized"), maximized);
    });
}

void TMainForm1::keepMaximized(QMdiSubWindow *activated)
{
    // The platform's frame shows the document that comes up after a
    // maximized one closed maximized too; Qt's leaves it in normal state.
    if (!activated)
        return;
    // std::exchange reads the flag and clears it in one step, so only the first activation after
    // the close is maximized.
    if (std::exchange(m_maximizeNextActive, false))
        activated->showMaximized();
}

void TMainForm1::openDroppedFile(const QString &path)
{
    // A file that cannot be read leaves no empty window behind.
    std::unique_ptr<TChildForm1> document(createDocument());
    document->showNormal();
    document->loadFile(path);
    // Ownership passes to the area only once loadFile has returned; if it throws, the unique_ptr
    // deletes the new window.
    document.release();
}

void TMainForm1::openDroppedFiles(const QStringList &paths)
{
    // Each file that cannot be read has its own error box; the files after
    // it open all the same.
    for (const QString &path : paths)
        ui::guarded([&] { openDroppedFile(path); });
}

void TMainForm1::openCommandLineFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        ui::guarded([&] {
            // A relative path from the command line is made absolute against the working folder
            // before opening.
            openDroppedFile(QFileInfo(path).absoluteFilePath());
            // As the author's documents were shown when the editor last ran.
            if (DocumentsMaximized)
                ChildForm1()->showMaximized();
        });
}

// --- Enabling rules ----------------------------------------------------------

void TMainForm1::Timer1Timer()
{
    // ChildForm1 is null exactly when no live document is open, which gates the editing, search
    // and breakpoint actions.
    const bool anyDocument = ChildForm1() != nullptr;
    for (QAction *action : {Undo1, Cut1, Copy1, Paste1, Find1, Replace1, GoToDefinition1, FindReferences1})
        action->setEnabled(anyDocument);
    // While a game runs under the debugger, the kit's tools wait.
    const bool underDebugger = Debugger->isActive();
    const bool stopped = Debugger->state() == debugging::Session::State::Stopped;
    // Each build button needs its tool's path set and no active debug session; compile-link-run
    // (ToolButton15) needs all three paths.
    ToolButton12->defaultAction()->setEnabled(!CompilerPath.isEmpty() && !underDebugger);
    ToolButton13->defaultAction()->setEnabled(!LinkerPath.isEmpty() && !underDebugger);
    ToolButton14->defaultAction()->setEnabled(!DecoderPath.isEmpty() && !underDebugger);
    ToolButton15->defaultAction()->setEnabled(!CompilerPath.isEmpty() && !LinkerPath.isEmpty()
                                              && !DecoderPath.isEmpty() && !underDebugger);
    // Starting is allowed when no session is active or the session is stopped.
    DebugStart1->setEnabled(!underDebugger || stopped);
    // Stepping works only from the Stopped state; pausing only while Running; stopping whenever a
    // session is active.
    for (QAction *step : {StepOver1, StepIn1, StepOut1})
        step->setEnabled(stopped);
    Pause1->setEnabled(Debugger->state() == debugging::Session::State::Running);
    DebugStop1->setEnabled(underDebugger);
    Breakpoint1->setEnabled(anyDocument);
}

// --- File menu ---------------------------------------------------------------

void TMainForm1::New1Click()
{
    TChildForm1 *document = createDocument();
    // The number is the live document count including this new one, e.g. with two open the new
    // caption is 新規作成3.
    const QString caption = QStringLiteral("新規作成") + QString::number(documentCount());
    document->setWindowTitle(caption);
    // FilePath holds the caption until the document is saved under a real name.
    document->FilePath = caption;
    document->showMaximized();
}

void TMainForm1::Open1Click()
{
    ui::FileRequest request;
    request.title = QStringLiteral("開く");
    request.filter = TChildForm1::fileFilter();
    // Nothing is opened when openFile returns no path.
    const std::optional<QString> path = ui::seam().openFile(this, request);
    if (!path)
        return;
    // ConfirmClearReadOnly runs before the window exists, so its question comes before any
    // document appears.
    ConfirmClearReadOnly(*path);
    TChildForm1 *document = createDocument();
    document->loadFile(*path);
    document->showMaximized();
}

bool TMainForm1::closeDocumentAsking(TChildForm1 *document)
{
    // false leaves the document open; otherwise it is deleted at once rather than closed.
    if (!document->mayClose())
        return false;
    delete document;
    return true;
}

void TMainForm1::Close1Click()
{
    closeSearchDialogs();
    if (TChildForm1 *document = ChildForm1())
        closeDocumentAsking(document);
}

void TMainForm1::Save1Click()
{
    if (TChildForm1 *document = ChildForm1())
        document->Save1Click();
}

void TMainForm1::SaveAs1Click()
{
    if (TChildForm1 *document = ChildForm1())
        document->Saveas1Click();
}

void TMainForm1::Print1Click()
{
    // Qt's own proposal glues the document's absolute path onto the home
    // folder; the document's own folder and name are what the user expects.
    if (TChildForm1 *document = ChildForm1())
        document->editor()->print(
            document->caption(),
            QFileInfo(folders::changeExtension(document->FilePath, QStringLiteral(".pdf"))).absoluteFilePath());
}

void TMainForm1::Exit1Click()
{
    closeSearchDialogs();
    close();
}

bool TMainForm1::FormClose()
{
    closeSearchDialogs();
    // Every question is asked before any window closes, the current document
    // first, then from newest to oldest, so that a Cancel at any of them
    // leaves every document open. Unmodified windows go with the main window.
    QList<TChildForm1 *> order = documents();
    // Example: documents A, B and C opened in that order with B in front give C, B, A after
    // reversing, then B, C, A after the move.
    std::reverse(order.begin(), order.end());
    // ChildForm1 returns only live documents, so current is always found in order.
    if (TChildForm1 *current = ChildForm1())
        order.move(order.indexOf(current), 0);
    QList<TChildForm1 *> answered;
    for (TChildForm1 *document : order) {
        if (!document->editor()->isModified())
            continue;
        // A Cancel returns before anything is deleted, so documents already answered stay open
        // too.
        if (!document->mayClose())
            return false;
        answered << document;
    }
    qDeleteAll(answered);
    return true;
}

void TMainForm1::closeEvent(QCloseEvent *event)
{
    bool allowed = false;
    // allowed stays false if FormClose throws, so an error keeps the main window open.
    ui::guarded([&] { allowed = FormClose(); });
    if (allowed)
        event->accept();
    else
        event->ignore();
}

// --- Edit menu ---------------------------------------------------------------

void TMainForm1::Undo1Click()
{
    if (TChildForm1 *document = ChildForm1())
        document->editor()->undo();
}

void TMainForm1::Cut1Click()
{
    // Cut and copy do nothing without a selection, so the clipboard keeps what it held.
    if (TChildForm1 *document = ChildForm1(); document && document->editor()->hasSelection())
        document->editor()->cut();
}

void TMainForm1::Copy1Click()
{
    if (TChildForm1 *document = ChildForm1(); document && document->editor()->hasSelection())
        document->editor()->copy();
}

void TMainForm1::Paste1Click()
{
    if (TChildForm1 *document = ChildForm1())
        document->editor()->paste();
}

// --- Search --------------------------------------------------------------------

void TMainForm1::Find1Click()
{
    m_findDialog->showPreset();
}

void TMainForm1::Replace1Click()
{
    TChildForm1 *document = ChildForm1();
    // The replace dialog opens with the current selection as its search text; the find dialog
    // opens as it was last left.
    m_replaceDialog->setFindText(document ? document->editor()->selectedText() : QString());
    m_replaceDialog->showPreset();
}

void TMainForm1::FindDialog1Find()
{
    findStep(m_findDialog);
}

void TMainForm1::ReplaceDialog1Find()
{
    TChildForm1 *document = ChildForm1();
    if (!document)
        return;
    // A selection is replaced first, then the search moves on to the next match.
    if (document->editor()->hasSelection())
        document->editor()->replaceSelection(m_replaceDialog->replaceText());
    findStep(m_replaceDialog);
}

void TMainForm1::replaceAllInCurrent()
{
    if (TChildForm1 *document = ChildForm1())
        document->editor()->replaceAll(m_replaceDialog->findText(), m_replaceDialog->replaceText(),
                                       m_replaceDialog->matchCase(), m_replaceDialog->wholeWord());
}

void TMainForm1::findStep(FindDialog *dialog)
{
    TChildForm1 *document = ChildForm1();
    if (!document)
        return;
    ScenarioEditor *editor = document->editor();
    // When no further match is found the author is told and the caret goes back to position 0, so
    // the next search starts at the top.
    if (!editor->findForward(dialog->findText(), dialog->matchCase(), dialog->wholeWord())) {
        ui::message(dialog, QStringLiteral("Vesk"), QStringLiteral("検索が終了しました"), ui::Buttons::Ok,
                    ui::Icon::Information);
        editor->setCaretPosition(0);
        return;
    }
    // Brings the main window forward and focuses the active document, so typing goes to the editor
    // rather than the dialog.
    activateWindow();
    if (QMdiSubWindow *active = MdiArea1->activeSubWindow())
        active->widget()->setFocus();
}

void TMainForm1::closeSearchDialogs()
{
    m_findDialog->hide();
    m_replaceDialog->hide();
}

// --- View menu -----------------------------------------------------------------

void TMainForm1::N3Click()
{
    // The new state comes from the mark the handler finds, which the trigger lambda has put back
    // to its value before the click; a direct call toggles it the same way.
    const bool show = !N3->isChecked();
    ToolBar1->setVisible(show);
    N3->setChecked(show);
}

void TMainForm1::N4Click()
{
    const bool show = !N4->isChecked();
    CoolBar1->setVisible(show);
    N4->setChecked(show);
}

void TMainForm1::N5Click()
{
    const bool show = !N5->isChecked();
    CoolBar2->setVisible(show);
    N5->setChecked(show);
}

void TMainForm1::Cascade1Click()
{
    MdiArea1->cascadeSubWindows();
}

void TMainForm1::Tile1Click()
{
    tileSubWindows(*MdiArea1, Qt::Vertical);
}

void TMainForm1::Tile2Click()
{
    tileSubWindows(*MdiArea1, Qt::Horizontal);
}

void TMainForm1::P1Click()
{
    ui::seam().showModal(*m_setForm);
    // Runs once the modal settings dialog has returned, however it was closed.
    followDirHedPath();
}

void TMainForm1::connectSettingsDialog()
{
    connect(m_setForm, &TSetForm1::settingsSaved, this, &TMainForm1::applyFlatToolBar);
    // Each request hands the dialog the DIR.HED path from the settings dialog before showing it
    // modally; the source list rebuilds its lists on that show.
    connect(m_setForm, &TSetForm1::headerListRequested, this, [this](const QString &hedFileName) {
        m_headerList->HedFileName = hedFileName;
        ui::guarded([this] { ui::seam().showModal(*m_headerList); });
    });
    connect(m_setForm, &TSetForm1::sourceListRequested, this, [this](const QString &hedFileName) {
        m_headerSource->HedFileName = hedFileName;
        ui::guarded([this] { ui::seam().showModal(*m_headerSource); });
    });
}

// --- Drops -------------------------------------------------------------------

void TMainForm1::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag carrying URLs is accepted here; URLs that are not local files are left out at the
    // drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm1::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    // Accepted even when no URL was a local file; paths is then empty and nothing opens.
    event->acceptProposedAction();
    // The files are opened once the drop is over, so that the program the
    // files came from is not held up by a large file or an error box.
    QMetaObject::invokeMethod(this, [this, paths] { openDroppedFiles(paths); }, Qt::QueuedConnection);
}

// --- The dialogs ---------------------------------------------------------------

TAbortForm1 *TMainForm1::AbortForm1() const { return m_abortForm; }
TCommandForm1 *TMainForm1::CommandForm1() const { return m_commandForm; }
TSetForm1 *TMainForm1::SetForm1() const { return m_setForm; }
TVeskHeaderSource1 *TMainForm1::VeskHeaderSource1() const { return m_headerSource; }
TVeskHeaderList1 *TMainForm1::VeskHeaderList1() const { return m_headerList; }

TMainForm1 *createForms()
{
    // Each dialog is a child of the main window and goes with it; TSetForm1 also receives the main
    // window by reference.
    auto *main = new TMainForm1;
    main->m_abortForm = new TAbortForm1(main);
    main->m_commandForm = new TCommandForm1(main);
    main->m_setForm = new TSetForm1(*main, main);
    main->m_headerSource = new TVeskHeaderSource1(main);
    main->m_headerList = new TVeskHeaderList1(main);
    // Connected last, once m_setForm, m_headerList and m_headerSource all exist, since the
    // connections use all three.
    main->connectSettingsDialog();
    return main;
}
