// The debugger in the main window: the デバッグ menu, the breakpoints of the
// documents, and a game stopped under the engine's debugger shown in the
// text and in the bands 変数, 呼び出し履歴 and ウォッチ.
#include "Build.h"
#include "Childform.h"
#include "DebugBands.h"
#include "DebugEngine.h"
#include "DebugSession.h"
#include "Folders.h"
#include "GameRunning.h"
#include "HeaderFile.h"
#include "KitOutputPane.h"
#include "Mainform.h"
#include "ProjectLayout.h"
#include "ScenarioEditor.h"
#include "Seam.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

using debugging::Session;

namespace {

// Keeps only each breakpoint's line and condition, the pair the debugger and the breakpoint file
// know; storeBreakpoints compares this list with the kept one to see whether anything changed.
QList<debugging::SourceBreakpoint> sourceBreakpointsOf(const ScenarioEditor &editor)
{
    QList<debugging::SourceBreakpoint> list;
    for (const ScenarioEditor::Breakpoint &breakpoint : editor.breakpoints())
        list.append({breakpoint.line, breakpoint.condition});
    return list;
}

// The reverse of sourceBreakpointsOf: each kept breakpoint becomes an editor breakpoint with its
// third field set to true and its fourth left empty.
QList<ScenarioEditor::Breakpoint> editorBreakpointsOf(const QList<debugging::SourceBreakpoint> &breakpoints)
{
    QList<ScenarioEditor::Breakpoint> list;
    for (const debugging::SourceBreakpoint &breakpoint : breakpoints)
        list.append({breakpoint.line, breakpoint.condition, true, {}});
    return list;
}

// The file of a page; an entry in a subfolder separates its folders with
// backslashes, as Windows does.
QString pageFileOf(const project::Layout &layout, const project::PageFile &page)
{
    // A page whose recorded path is an existing file is used as it stands. Otherwise its entry's
    // source name is taken from the compiler header's folder and matched to an existing file
    // regardless of case. When none exists, the unmatched path is still returned, so callers
    // comparing canonical paths find no document for it.
    if (QFileInfo(page.path).isFile())
        return page.path;
    const QString path = QFileInfo(layout.compilerHeader).dir().filePath(debugengine::sourceNameOf(page.entry));
    const QString found = folders::existingFileIgnoringCase(path);
    return found.isEmpty() ? path : found;
}

// Set on a document once it has been given its page's breakpoints.
constexpr char kBreakpointsGiven[] = "breakpointsGiven";

// Void callers use it as "return warn(...)" to show the box and leave in one step.
void warn(QWidget *parent, const QString &text)
{
    ui::message(parent, QStringLiteral("VESK"), text, ui::Buttons::Ok, ui::Icon::Warning);
}

} // namespace

// Menu items, then the three bands, then the session. connectDebugger needs the panes and Debugger
// to exist, so the order matters.
void TMainForm1::buildDebugger()
{
    struct Item
    {
        // A reference to the member pointer, so assigning it in the loop sets DebugStart1,
        // StepOver1 and the rest.
        QAction *&action;
        const char *text;
        QKeySequence shortcut;
        void (TMainForm1::*handler)();
    };
    const Item items[] = {
        {DebugStart1, "デバッグ開始/続行(&S)", QKeySequence(Qt::Key_F5), &TMainForm1::DebugStart1Click},
        {StepOver1, "ステップオーバー(&O)", QKeySequence(Qt::Key_F10), &TMainForm1::StepOver1Click},
        {StepIn1, "ステップイン(&I)", QKeySequence(Qt::Key_F11), &TMainForm1::StepIn1Click},
        {StepOut1, "ステップアウト(&U)", QKeySequence(Qt::SHIFT | Qt::Key_F11), &TMainForm1::StepOut1Click},
        {Pause1, "一時停止(&P)", QKeySequence(), &TMainForm1::Pause1Click},
        {DebugStop1, "デバッグ停止(&E)", QKeySequence(Qt::SHIFT | Qt::Key_F5), &TMainForm1::DebugStop1Click},
        {Breakpoint1, "ブレークポイントの設定/解除(&B)", QKeySequence(Qt::Key_F9), &TMainForm1::Breakpoint1Click},
    };
    Debug1 = new QMenu(QStringLiteral("デバッグ(&D)"), this);
    Debug1->setObjectName(QStringLiteral("Debug1"));
    for (const Item &item : items) {
        item.action = new QAction(QString::fromUtf8(item.text), this);
        item.action->setShortcut(item.shortcut);
        connect(item.action, &QAction::triggered, this, ui::handler(this, item.handler));
        addAction(item.action);   // the keys work while the menu bar is elsewhere
        Debug1->addAction(item.action);
        // With the separator inserted before Breakpoint1 below, the menu reads: start and step
        // items up to Pause1, then stop, then the breakpoint item, then the bands' switches.
        if (item.action == Pause1)
            Debug1->addSeparator();
    }
    Debug1->insertSeparator(Breakpoint1);
    menuBar()->insertMenu(O1->menuAction(), Debug1);

    Variables = new VariablesPane;
    CallStack = new CallStackPane;
    Watch = new WatchPane;
    Debug1->addSeparator();
    // The first band docks at the bottom; each later one is split to the right of the one before,
    // so the three sit side by side. All stay hidden until showStop shows them.
    QDockWidget *before = nullptr;
    for (auto [band, caption, name, pane] :
         {std::tuple{&VariablesBand, "変数", "VariablesBand", static_cast<QWidget *>(Variables)},
          std::tuple{&CallStackBand, "呼び出し履歴", "CallStackBand", static_cast<QWidget *>(CallStack)},
          std::tuple{&WatchBand, "ウォッチ", "WatchBand", static_cast<QWidget *>(Watch)}}) {
        *band = new QDockWidget(QString::fromUtf8(caption), this);
        (*band)->setObjectName(QString::fromLatin1(name));
        (*band)->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
        (*band)->setWidget(pane);
        addDockWidget(Qt::BottomDockWidgetArea, *band);
        if (before)
            splitDockWidget(before, *band, Qt::Horizontal);
        before = *band;
        (*band)->hide();
        // The band's own show/hide switch, so a band the author closed can be brought back from
        // the menu.
        Debug1->addAction((*band)->toggleViewAction());
    }

    // Parented to the main window, so it lives as long as the window does.
    Debugger = new Session(this);
    connectDebugger();
}

void TMainForm1::connectDebugger()
{
    connect(Debugger, &Session::log, KitOutput, &KitOutputPane::debugOutput);
    connect(Debugger, &Session::started, this, [this] { tell(QStringLiteral("デバッグ中")); });
    connect(Debugger, &Session::failed, this, [this](const QString &reason) { warn(this, reason); });
    connect(Debugger, &Session::ended, this, &TMainForm1::debugEnded);
    connect(Debugger, &Session::resumed, this, &TMainForm1::debugRunning);
    // The first argument of the stop is not used; only the top frame decides what is shown.
    connect(Debugger, &Session::stoppedAt, this,
            [this](const QString &, const debugging::Frame &top) { ui::guarded([&] { showStop(top); }); });
    connect(Debugger, &Session::variablesRead, this, [this] { Variables->show(Debugger->scopes()); });
    connect(Debugger, &Session::breakpointsAnswered, this,
            [this](const QString &source, const QList<debugging::BreakpointState> &states) {
        if (TChildForm1 *document = documentOfSource(source))
            for (const debugging::BreakpointState &state : states)
                document->editor()->setBreakpointVerdict(state.line, state.verified, state.reason);
    });
    // Looks up the value the pane showed before the edit. It stays empty when no read scope holds
    // that name. This lets a refused change put the old value back.
    connect(Variables, &VariablesPane::valueEdited, this, [this](int scope, const QString &name, const QString &value) {
        QString before;
        for (const debugging::Scope &read : Debugger->scopes())
            for (const debugging::Variable &variable : read.variables)
                if (read.reference == scope && variable.name == name)
                    before = variable.value;
        // The answer comes later, so scope, name and the old value are captured by copy. The pane
        // shows the new value on success and the old one on failure.
        Debugger->setVariable(scope, name, value, [this, scope, name, before](bool ok, const QString &now) {
            Variables->setValue(scope, name, ok ? now : before);
            if (!ok)
                tell(QStringLiteral("%1 を変えられません: %2").arg(name, now));
        });
    });
    connect(CallStack, &CallStackPane::frameChosen, this,
            [this](const debugging::Frame &frame) { ui::guarded([&] { showDebugPlace(frame, false); }); });
    // An expression added while the game runs is not evaluated now; showStop evaluates every watch
    // expression at the next stop.
    connect(Watch, &WatchPane::expressionAdded, this, [this](const QString &expression) {
        if (Debugger->state() == Session::State::Stopped)
            evaluateWatch(expression);
    });
}

// F5 does one of three things. A stopped game resumes; with no session it starts one; a session
// that is running or starting is left alone.
void TMainForm1::DebugStart1Click()
{
    if (Debugger->state() == Session::State::Stopped)
        return Debugger->resume();
    if (!Debugger->isActive())
        startDebugging();
}

// Each check warns and returns before anything is built or run. The checks are, in order: the
// engine, the kit settings, a Japanese font, a compile and link that must succeed, and the symbols
// file beside the archive.
void TMainForm1::startDebugging()
{
    const debugengine::Found engine = debugengine::find(DebugEnginePath);
    if (engine.program.isEmpty())
        return warn(this, engine.problem);
    if (CompilerPath.isEmpty() || LinkerPath.isEmpty() || DirHedPath.isEmpty())
        return warn(this, QStringLiteral("デバッグするには、環境設定で開発環境 (コンパイラとリンカ) と DIR.HED を選んでください。"));
    const QString font = gamerunning::japaneseFont();
    if (font.isEmpty())
        return warn(this, QStringLiteral("日本語のフォントが見つかりません。Debian のパッケージ fonts-ipafont-gothic を入れてください。"));
    // Built as the build buttons build; the band says why when it fails.
    if (!build::run({build::Step::Compile, build::Step::Link}, {CompilerPath, LinkerPath, DecoderPath, DirHedPath},
                    *KitOutput))
        return;
    const project::Layout layout = project::readLayout(DirHedPath);
    const QString archive = build::archivePathOf(header::readLines(DirHedPath));
    // The symbols file is the archive's path with ".symbols" added, e.g. "x" gives "x.symbols". An
    // empty archive path is refused by the check below rather than looking for ".symbols".
    const QString symbols = archive + QStringLiteral(".symbols");
    if (archive.isEmpty() || !QFileInfo::exists(symbols))
        return warn(this, QStringLiteral("デバッグ情報のファイル \"%1\" がありません。コンパイラがデバッグ情報を書き出しているか確かめてください。")
                              .arg(symbols));
    const QString gameFolder = QFileInfo(build::gameFolderOf(archive)).absoluteFilePath();
    // What the open documents hold now, moved by edits since they were kept.
    for (TChildForm1 *document : documents())
        storeBreakpoints(document);
    // The kit output band is told first, so its debug output starts with the engine and game
    // folder.
    KitOutput->debugStarted(engine.program, gameFolder);
    // projectBreakpoints() is read after every open document was stored above, so the game starts
    // with the breakpoints where the edits have moved them.
    Debugger->start({engine.program, debugengine::adapterArguments(font), gameFolder,
                     QFileInfo(layout.compilerHeader).absolutePath(), false},
                    projectBreakpoints());
}

void TMainForm1::StepOver1Click()
{
    Debugger->stepOver();
}

void TMainForm1::StepIn1Click()
{
    Debugger->stepIn();
}

void TMainForm1::StepOut1Click()
{
    Debugger->stepOut();
}

void TMainForm1::Pause1Click()
{
    Debugger->pause();
}

void TMainForm1::DebugStop1Click()
{
    Debugger->stop();
}

// Toggles on the caret's line (the first of the line and column pair); without a document in
// front, nothing happens.
void TMainForm1::Breakpoint1Click()
{
    if (TChildForm1 *document = ChildForm1())
        document->editor()->toggleBreakpoint(document->editor()->caretLineAndColumn().first);
}

// Cached by file. The file is read again only when DirHedPath leads to another breakpoint file,
// and an empty DirHedPath gives an empty set. Changes made through storeBreakpoints stay in memory
// for the same path.
const breakpointfile::Breakpoints &TMainForm1::projectBreakpoints()
{
    const QString path = DirHedPath.isEmpty() ? QString() : breakpointfile::pathFor(DirHedPath);
    if (path != m_breakpointsPath) {
        m_breakpointsPath = path;
        m_breakpoints = path.isEmpty() ? breakpointfile::Breakpoints() : breakpointfile::read(path);
    }
    return m_breakpoints;
}

// Reads the layout again on each call. A document with no file on disk has an empty canonical path
// and matches no page.
QString TMainForm1::debugSourceOf(const QString &path) const
{
    if (DirHedPath.isEmpty())
        return {};
    const QString wanted = QFileInfo(path).canonicalFilePath();
    try {
        const project::Layout layout = project::readLayout(DirHedPath);
        for (const project::PageFile &page : layout.pages)
            if (!wanted.isEmpty() && QFileInfo(pageFileOf(layout, page)).canonicalFilePath() == wanted)
                return debugengine::sourceNameOf(page.entry);
    } catch (const Error &) {
        // A base header that cannot be read has no pages.
    }
    return {};
}

// Source names are compared without regard to case; an unreadable base header gives an empty path.
QString TMainForm1::pagePathOf(const QString &source) const
{
    try {
        const project::Layout layout = project::readLayout(DirHedPath);
        for (const project::PageFile &page : layout.pages)
            if (debugengine::sourceNameOf(page.entry).compare(source, Qt::CaseInsensitive) == 0)
                return pageFileOf(layout, page);
    } catch (const Error &) {
    }
    return {};
}

// The page's path and each document's path are compared canonically; a page that cannot be found
// gives nullptr.
TChildForm1 *TMainForm1::documentOfSource(const QString &source) const
{
    const QString path = QFileInfo(pagePathOf(source)).canonicalFilePath();
    for (TChildForm1 *document : documents())
        if (!path.isEmpty() && QFileInfo(document->FilePath).canonicalFilePath() == path)
            return document;
    return nullptr;
}

void TMainForm1::watchBreakpoints(TChildForm1 *document)
{
    ScenarioEditor *editor = document->editor();
    connect(editor, &ScenarioEditor::breakpointsChanged, this,
            [this, document] { ui::guarded([&] { storeBreakpoints(document); }); });
    // A page opened gets the breakpoints kept for it; saved, it keeps
    // them where its edits have moved them, the lines of the file saved.
    connect(document, &TChildForm1::fileLoadedOrSaved, this, [this](TChildForm1 *page) {
        ui::guarded([&] {
            const QString source = debugSourceOf(page->FilePath);
            const auto kept = projectBreakpoints().value(source);
            if (page->property(kBreakpointsGiven).toBool() || kept.isEmpty())
                storeBreakpoints(page);
            else
                page->editor()->setBreakpoints(editorBreakpointsOf(kept));
            page->setProperty(kBreakpointsGiven, true);
        });
    });
    connect(editor, &ScenarioEditor::nameValueAsked, this, [this, editor](const QString &name, const QPoint &at) {
        if (Debugger->state() != Session::State::Stopped)
            return;
        // The answer arrives later; the guarded pointer drops it when the editor has been
        // destroyed meanwhile.
        QPointer<ScenarioEditor> asked(editor);
        Debugger->evaluate(name, QStringLiteral("hover"), [asked, name, at](bool ok, const QString &value) {
            if (ok && asked)
                asked->showNameValue(QStringLiteral("%1 = %2").arg(name, value), at);
        });
    });
}

// Files outside the project keep no breakpoints. The projectBreakpoints() call makes m_breakpoints
// and m_breakpointsPath belong to the current DirHedPath before editing them. An unchanged list
// writes nothing, and an emptied one removes its page from the file. The whole set is written on
// each change.
void TMainForm1::storeBreakpoints(TChildForm1 *document)
{
    const QString source = debugSourceOf(document->FilePath);
    if (source.isEmpty())
        return;
    const QList<debugging::SourceBreakpoint> now = sourceBreakpointsOf(*document->editor());
    projectBreakpoints();
    if (m_breakpoints.value(source) == now)
        return;
    if (now.isEmpty())
        m_breakpoints.remove(source);
    else
        m_breakpoints.insert(source, now);
    if (Debugger->isActive())
        Debugger->setBreakpoints(source, now);
    breakpointfile::write(m_breakpointsPath, m_breakpoints);
}

// Every stop refreshes the call stack and watches, shows the three bands and lets the editors ask
// for a name's value on hover. debugRunning undoes the marks and the hover.
void TMainForm1::showStop(const debugging::Frame &top)
{
    // The author looks at the game; the place it stopped comes to the front.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    CallStack->show(Debugger->frames());
    for (QDockWidget *band : {VariablesBand, CallStackBand, WatchBand})
        band->show();
    for (TChildForm1 *document : documents())
        document->editor()->setNameValuesAsked(true);
    for (const QString &expression : Watch->expressions())
        evaluateWatch(expression);
    // A stop without a source only tells the status bar; the bands are still filled.
    if (top.source.isEmpty())
        return tell(QStringLiteral("ゲームが止まりました (場所は不明)"));
    showDebugPlace(top, true);
}

void TMainForm1::showDebugPlace(const debugging::Frame &frame, bool current)
{
    const QString path = pagePathOf(frame.source);
    if (path.isEmpty())
        return tell(QStringLiteral("ページ %1 はプロジェクトにありません").arg(frame.source));
    openPlace({path, frame.line, 0});
    if (!current)
        return;
    for (TChildForm1 *document : documents())
        document->editor()->setCurrentLine(0);
    if (TChildForm1 *document = documentOfSource(frame.source))
        document->editor()->setCurrentLine(frame.line);
}

// Called on resume and by debugEnded, so a running or ended game leaves no current line, no hover
// values and panes marked as running.
void TMainForm1::debugRunning()
{
    for (TChildForm1 *document : documents()) {
        document->editor()->setCurrentLine(0);
        document->editor()->setNameValuesAsked(false);
    }
    Variables->setRunning();
    Watch->setRunning();
}

// Clears what debugRunning leaves in place: the variables and call stack. The watch expressions
// themselves are kept for the next session.
void TMainForm1::debugEnded(const QString &how)
{
    debugRunning();
    Variables->clear();
    CallStack->clear();
    KitOutput->debugEnded(how);
    tell(how);
}

// A failed evaluation shows the debugger's message after "エラー:" in place of a value.
void TMainForm1::evaluateWatch(const QString &expression)
{
    Debugger->evaluate(expression, QStringLiteral("watch"), [this, expression](bool ok, const QString &value) {
        Watch->setValue(expression, ok ? value : QStringLiteral("エラー: %1").arg(value));
    });
}
