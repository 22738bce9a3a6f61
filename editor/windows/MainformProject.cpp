// The project's outline, the way from a name to its definition and uses,
// and the checks' marks in the documents.
#include "AtomicFile.h"
#include "Childform.h"
#include "Error.h"
#include "KitOutput.h"
#include "Mainform.h"
#include "Folders.h"
#include "KitOutputPane.h"
#include "OutlinePane.h"
#include "ProblemsPane.h"
#include "ProjectNames.h"
#include "ProjectSession.h"
#include "ReferencesPane.h"
#include "ScenarioEditor.h"
#include "SettingsFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>
#include <limits>

namespace {

// The bands' sizes when they first show, in pixels.
constexpr int kOutlineWidth = 280;
constexpr int kReferencesHeight = 120;
constexpr int kProblemsHeight = 140;
// How long a word in the status bar stays.
constexpr int kToldMs = 5000;
// The problems band's group of the last build's messages, after every page's.
constexpr int kBuildGroup = std::numeric_limits<int>::max();

// Paths are compared as written first, then by the real file, so two spellings of one file match;
// a missing file's empty canonical path matches nothing.
bool isDocumentOf(const TChildForm1 *document, const QString &path)
{
    if (document->FilePath == path)
        return true;
    const QString real = QFileInfo(path).canonicalFilePath();
    return !real.isEmpty() && QFileInfo(document->FilePath).canonicalFilePath() == real;
}

// What completion offers of the project: the functions of all its pages as
// they were last scanned, beside the pages the names offered before list.
class SessionNames : public ProjectNames
{
public:
    // The session is held by reference, so it must outlive this object; the earlier names provider
    // is shared and may be null.
    SessionNames(const ProjectSession &session, std::shared_ptr<const ProjectNames> pages)
        : m_session(session)
        , m_pages(std::move(pages))
    {
    }
    // Each call asks the session's current index, so completion sees the latest scan without
    // keeping a copy.
    QStringList functionNames() const override { return m_session.index().functionNames(); }
    std::optional<QStringList> functionParameters(const QString &name) const override
    {
        return m_session.index().functionParameters(name);
    }
    // Page names still come from the earlier provider, and are empty when there was none.
    QStringList pageNames() const override { return m_pages ? m_pages->pageNames() : QStringList(); }

private:
    const ProjectSession &m_session;
    std::shared_ptr<const ProjectNames> m_pages;
};

} // namespace

void TMainForm1::buildProject()
{
    // An open document speaks for its file with what it holds now, saved or not.
    Project = new ProjectSession(
        [this](const QString &path) -> project::PageText {
            // A document matching the path gives its editor's current UTF-8 text, flagged true, so
            // unsaved edits are what the session scans.
            for (TChildForm1 *document : documents())
                if (isDocumentOf(document, path))
                    return {document->editor()->utf8(), {}, true};
            // Otherwise the file is read from disk; an Error while reading becomes a page with no
            // text and the error's message.
            try {
                return {atomicfile::readAll(path), {}};
            } catch (const Error &error) {
                return {std::nullopt, error.text()};
            }
        },
        this);
    // The marks are the compiler's, for the engine of the kit chosen.
    Project->setEngineVersion([this] {
        // KitKind 2 picks System36 and 3 picks System38; every other value, 0 included, means
        // System35.
        return KitKind == 2 ? scompiler::Version::System36
               : KitKind == 3 ? scompiler::Version::System38 : scompiler::Version::System35;
    });

    OutlineBand = new QDockWidget(QStringLiteral("アウトライン"), this);
    OutlineBand->setObjectName(QStringLiteral("OutlineBand"));
    OutlineBand->setFeatures(QDockWidget::DockWidgetClosable);
    Outline = new OutlinePane(OutlineBand);
    OutlineBand->setWidget(Outline);
    addDockWidget(Qt::RightDockWidgetArea, OutlineBand);
    OutlineBand->hide();
    OutlineView = OutlineBand->toggleViewAction();
    OutlineView->setText(QStringLiteral("アウトライン(&L)"));
    // The band is filled while it shows: a long page has tens of thousands of rows.
    // Whether it shows is kept for the next start.
    connect(OutlineView, &QAction::toggled, this, [this](bool shown) {
        // The setting is written only when the shown state really changes and not while m_ending
        // is set.
        if (shown != OutlineShown && !m_ending)
            ui::guarded([&] {
                OutlineShown = shown;
                SettingsFile(SettingsFolder).writeBool(QStringLiteral("VESK"), QStringLiteral("Outline"), shown);
            });
        // Hiding does nothing more; showing sets the initial width and refills the outline, which
        // is not kept up to date while hidden.
        if (!shown)
            return;
        resizeDocks({OutlineBand}, {kOutlineWidth}, Qt::Horizontal);
        showWholeProject();
    });
    // Inserted before the kit output item, so buildKitOutput must have run first for KitOutputView
    // to exist.
    Menu4->insertAction(KitOutputView, OutlineView);
    // Restores the state saved last time; showing the band toggles OutlineView, whose handler
    // above sizes and fills it.
    if (OutlineShown)
        OutlineBand->show();

    ReferencesBand = new QDockWidget(QStringLiteral("参照"), this);
    ReferencesBand->setObjectName(QStringLiteral("ReferencesBand"));
    ReferencesBand->setFeatures(QDockWidget::DockWidgetClosable);
    References = new ReferencesPane(ReferencesBand);
    ReferencesBand->setWidget(References);
    addDockWidget(Qt::BottomDockWidgetArea, ReferencesBand);
    ReferencesBand->hide();

    // F12 and Shift+F12 act on the name under the caret of the front document.
    GoToDefinition1 = new QAction(QStringLiteral("定義へ移動(&D)"), this);
    GoToDefinition1->setShortcut(QKeySequence(Qt::Key_F12));
    FindReferences1 = new QAction(QStringLiteral("参照を検索(&U)"), this);
    FindReferences1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F12));
    for (QAction *action : {GoToDefinition1, FindReferences1})
        addAction(action);   // the keys work while the menu bar is elsewhere
    connect(GoToDefinition1, &QAction::triggered, this, ui::handler(this, &TMainForm1::GoToDefinition1Click));
    connect(FindReferences1, &QAction::triggered, this, ui::handler(this, &TMainForm1::FindReferences1Click));
    Menu3->addSeparator();
    Menu3->addActions({GoToDefinition1, FindReferences1});

    // A reset redraws the whole project, while a change to some pages redraws only those pages.
    connect(Project, &ProjectSession::reset, this, &TMainForm1::showWholeProject);
    connect(Project, &ProjectSession::pagesChanged, this, &TMainForm1::showProjectPages);
    connect(Outline, &OutlinePane::placeChosen, this, &TMainForm1::openProjectPlace);
    connect(References, &ReferencesPane::placeChosen, this, &TMainForm1::openProjectPlace);
    // Without a project the outline follows the document in front.
    connect(MdiArea1, &QMdiArea::subWindowActivated, this, [this] {
        if (!Project->index().isProject())
            showWholeProject();
    });
    // Completion takes functions from this session and page names from the provider in use before.
    setProjectNames(std::make_shared<SessionNames>(*Project, m_projectNames));
    // buildProblems also uses KitOutput and KitOutputView, so it too depends on buildKitOutput
    // having run.
    buildProblems();
    // Every page is read once the window is up, not before it shows.
    showProjectInTitle();
    // Queued, so every page is read from the event loop after this returns rather than during the
    // window's construction.
    QMetaObject::invokeMethod(this, [this] { Project->open(DirHedPath); }, Qt::QueuedConnection);
}

void TMainForm1::watchDocument(TChildForm1 *document)
{
    // Each edit first makes sure the document has a page, then tells the session its text changed;
    // the reader above then serves the editor's text.
    connect(document->editor(), &ScenarioEditor::textEdited, this, [this, document] {
        Project->pageFor(document->FilePath, document->caption());
        Project->textChanged(document->FilePath);
    });
    // Loaded or saved, the document holds what its page was read from (or,
    // saved under a new name, becomes a page of its own): its findings are known.
    connect(document, &TChildForm1::fileLoadedOrSaved, this, [this](TChildForm1 *loaded) {
        // Only this page is redrawn; pageFor also gives a page to a file that was saved under a
        // new name.
        showProjectPages({Project->pageFor(loaded->FilePath, loaded->caption())});
    });
    // Closed unsaved, the page is its file on disk again.
    connect(document, &TChildForm1::gone, this, [this](TChildForm1 *closed) {
        // Files that are not pages of the index are left alone.
        if (Project->index().pageOf(closed->FilePath) >= 0)
            Project->textChanged(closed->FilePath);
    });
    connect(document, &TChildForm1::definitionRequested, this, ui::handler(this, &TMainForm1::GoToDefinition1Click));
    connect(document, &TChildForm1::referencesRequested, this, ui::handler(this, &TMainForm1::FindReferences1Click));
}

void TMainForm1::followDirHedPath()
{
    showProjectInTitle();
    // The session reopens only when the path differs from the one it holds, so choosing the same
    // DIR.HED again does not reread every page.
    if (DirHedPath != Project->baseHeaderPath())
        Project->open(DirHedPath);
}

void TMainForm1::showProjectInTitle()
{
    if (DirHedPath.isEmpty()) {
        setWindowTitle(QStringLiteral("VESK"));
        return;
    }
    // The project is named by the folder of its base header.
    const QString folder = QFileInfo(QFileInfo(DirHedPath).absolutePath()).fileName();
    // For example, /games/foo/DIR.HED gives the title VESK - foo [/games/foo/DIR.HED], with the
    // path in native separators.
    setWindowTitle(QStringLiteral("VESK - %1 [%2]").arg(folder, QDir::toNativeSeparators(DirHedPath)));
}

void TMainForm1::showWholeProject()
{
    const project::ProjectIndex &index = Project->index();
    // The outline is filled only while it is checked; marks are refreshed either way, and problems
    // whenever their band shows.
    if (OutlineView->isChecked()) {
        QList<project::PageSummary> pages;
        if (index.isProject()) {
            // A project lists pages 0 to projectPageCount()-1; without one, only the front
            // document's page is shown, made on demand by pageFor.
            for (int page = 0; page < Project->projectPageCount(); ++page)
                pages.append(index.summary(page));
        } else if (TChildForm1 *document = ChildForm1()) {
            pages.append(index.summary(Project->pageFor(document->FilePath, document->caption())));
        }
        Outline->showPages(pages, Project->note());
    }
    // Each open document gets the marks of its page; pageFor may add pages for documents outside
    // the project.
    for (TChildForm1 *document : documents())
        document->editor()->setMarks(index.marks(Project->pageFor(document->FilePath, document->caption())));
    showProblems();
}

void TMainForm1::showProjectPages(const QList<int> &pages)
{
    const project::ProjectIndex &index = Project->index();
    TChildForm1 *front = ChildForm1();
    for (int page : pages) {
        // A page's definitions are gathered only for the outline: a long
        // page has tens of thousands of them.
        if (OutlineView->isChecked()) {
            // Pages below projectPageCount are the project's own and update their row in place; a
            // higher page is a loose document, shown alone only when it is in front and there is
            // no project.
            if (page < Project->projectPageCount())
                Outline->showPage(page, index.summary(page));
            else if (!index.isProject() && front && index.pageOf(front->FilePath) == page)
                Outline->showPages({index.summary(page)}, Project->note());
        }
        // Marks reach every document showing this page, not only the one in front.
        for (TChildForm1 *document : documents())
            if (index.pageOf(document->FilePath) == page)
                document->editor()->setMarks(index.marks(page));
    }
    // The problems band is updated for the same pages, one group each.
    showProblemsOf(pages);
}

void TMainForm1::openProjectPlace(const project::Place &place)
{
    // Turns the project's place into the kit output's place type; guarded because opening a file
    // not yet open reads it and can throw.
    ui::guarded([&] { openPlace({place.path, place.line, place.column}); });
}

std::optional<TMainForm1::CaretPlace> TMainForm1::caretInProject()
{
    TChildForm1 *document = ChildForm1();
    if (!document)
        return std::nullopt;
    // pageFor runs first so a document not yet known has a page before pending edits are flushed.
    const int page = Project->pageFor(document->FilePath, document->caption());
    // What was typed a moment ago counts.
    Project->flush();
    const auto [line, column] = document->editor()->caretLineAndColumn();
    return CaretPlace{page, line, column};
}

void TMainForm1::GoToDefinition1Click()
{
    const std::optional<CaretPlace> caret = caretInProject();
    if (!caret)
        return;
    // The lookup runs on the index after the flush; finding nothing gives a beep and a status word
    // instead of a move.
    const std::optional<project::Place> place = Project->index().definitionAt(caret->page, caret->line, caret->column);
    if (!place) {
        QApplication::beep();
        tell(QStringLiteral("カーソルの位置に定義の見つかる名前がありません"));
        return;
    }
    openProjectPlace(*place);
    // The outline is synced only while it shows, since it is not filled while hidden.
    if (OutlineView->isChecked())
        Outline->selectPlace(*place);
}

void TMainForm1::FindReferences1Click()
{
    const std::optional<CaretPlace> caret = caretInProject();
    if (!caret)
        return;
    const project::ProjectIndex &index = Project->index();
    const std::optional<project::ProjectIndex::References> found =
        index.referencesAt(caret->page, caret->line, caret->column);
    if (!found) {
        QApplication::beep();
        // The list of an earlier search would read as this one's.
        References->showRows({});
        ReferencesBand->setWindowTitle(QStringLiteral("参照"));
        tell(QStringLiteral("カーソルの位置に参照を検索できる名前がありません"));
        return;
    }
    QList<ReferencesPane::Row> rows;
    // Each use becomes a row of its place, its page's entry name and the text of its line.
    for (const project::ProjectIndex::Reference &use : found->uses)
        rows.append({use.place, index.pageFile(use.page).entry, use.lineText});
    References->showRows(rows);
    // The title names the searched name and the row count, e.g. three uses of foo give 参照: foo (3
    // 件).
    ReferencesBand->setWindowTitle(QStringLiteral("参照: %1 (%2 件)").arg(found->name).arg(rows.size()));
    // The height is set only when the band was hidden, so a height chosen later is kept; raise
    // brings it in front of bands tabbed with it.
    if (ReferencesBand->isHidden()) {
        ReferencesBand->show();
        resizeDocks({ReferencesBand}, {kReferencesHeight}, Qt::Vertical);
    }
    ReferencesBand->raise();
}

// --- Problems ------------------------------------------------------------------

void TMainForm1::buildProblems()
{
    ProblemsBand = new QDockWidget(QStringLiteral("問題一覧"), this);
    ProblemsBand->setObjectName(QStringLiteral("ProblemsBand"));
    ProblemsBand->setFeatures(QDockWidget::DockWidgetClosable);
    Problems = new ProblemsPane(ProblemsBand);
    ProblemsBand->setWidget(Problems);
    addDockWidget(Qt::BottomDockWidgetArea, ProblemsBand);
    ProblemsBand->hide();
    ProblemsView = ProblemsBand->toggleViewAction();
    ProblemsView->setText(QStringLiteral("問題一覧(&M)"));
    // Filled while it shows, like the outline.
    connect(ProblemsView, &QAction::toggled, this, [this](bool shown) {
        if (!shown)
            return;
        resizeDocks({ProblemsBand}, {kProblemsHeight}, Qt::Vertical);
        showProblems();
    });
    // Also inserted before the kit output item, after the outline's, so the menu reads outline,
    // problems, kit output.
    Menu4->insertAction(KitOutputView, ProblemsView);

    NextProblem1 = new QAction(QStringLiteral("次の問題へ(&M)"), this);
    NextProblem1->setShortcut(QKeySequence(Qt::Key_F8));
    PreviousProblem1 = new QAction(QStringLiteral("前の問題へ(&B)"), this);
    PreviousProblem1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    // Added to the window too, so F8 and Shift+F8 work while focus is away from the menu bar.
    for (QAction *action : {NextProblem1, PreviousProblem1})
        addAction(action);
    connect(NextProblem1, &QAction::triggered, this, ui::handler(this, &TMainForm1::NextProblem1Click));
    connect(PreviousProblem1, &QAction::triggered, this, ui::handler(this, &TMainForm1::PreviousProblem1Click));
    // No separator of its own: these follow the definition and references commands in Menu3.
    Menu3->addActions({NextProblem1, PreviousProblem1});

    connect(Problems, &ProblemsPane::placeChosen, this, &TMainForm1::openProjectPlace);
    // Each finished build replaces the build group's findings.
    connect(KitOutput, &KitOutputPane::buildFinished, this, &TMainForm1::takeBuildMessages);
}

void TMainForm1::takeBuildMessages()
{
    const project::ProjectIndex &index = Project->index();
    // The previous build's findings are dropped even while the band is hidden.
    m_buildFindings.clear();
    for (const kitoutput::Message &message : KitOutput->messages()) {
        const int page = index.pageOf(message.place.file);
        // A file that is a numbered page of the project is titled by its entry; any other file by
        // its bare file name.
        const QString title = page >= 0 && index.pageFile(page).number > 0 ? index.pageFile(page).entry
                                                                            : folders::fileNameOf(message.place.file);
        // Columns below 1 become 1, so a message reporting column 0 still lands at the start of
        // its line.
        m_buildFindings.append({{message.place.file, message.place.line, std::max(1, message.place.column)},
                                title,
                                message.severity == kitoutput::Severity::Warning ? project::Finding::Severity::Warning
                                                                                 : project::Finding::Severity::Error,
                                message.text});
    }
    // While hidden only m_buildFindings is kept; showProblems puts it back when the band is shown.
    if (ProblemsView->isChecked()) {
        Problems->showGroup(kBuildGroup, m_buildFindings);
        showProblemCounts();
    }
}

void TMainForm1::showProblems()
{
    // ProblemsView is null until buildProblems runs, and showWholeProject can run before that when
    // the outline is restored as shown.
    if (!ProblemsView || !ProblemsView->isChecked())
        return;
    // Rebuilt from empty: the build group, kept after every page by kBuildGroup, then one group
    // per page.
    Problems->clear();
    QList<int> pages;
    // Every page of the index, loose documents included, not only the project's own pages.
    for (int page = 0; page < Project->index().pageCount(); ++page)
        pages.append(page);
    Problems->showGroup(kBuildGroup, m_buildFindings);
    showProblemsOf(pages);
}

void TMainForm1::showProblemsOf(const QList<int> &pages)
{
    if (!ProblemsView || !ProblemsView->isChecked())
        return;
    // showGroup gives each page's group the page's current findings.
    for (int page : pages)
        Problems->showGroup(page, Project->index().findingsOf(page));
    showProblemCounts();
}

void TMainForm1::showProblemCounts()
{
    // The counts are the pane's totals over every group it shows, build messages included.
    ProblemsBand->setWindowTitle(
        QStringLiteral("問題一覧 (エラー %1, 警告 %2)").arg(Problems->errorCount()).arg(Problems->warningCount()));
}

void TMainForm1::NextProblem1Click()
{
    stepProblem(1);
}

void TMainForm1::PreviousProblem1Click()
{
    stepProblem(-1);
}

void TMainForm1::stepProblem(int direction)
{
    TChildForm1 *document = ChildForm1();
    if (!document)
        return;
    const int page = Project->pageFor(document->FilePath, document->caption());
    // Pending edits are flushed so the findings match the text on screen.
    Project->flush();
    project::Findings here = Project->index().findingsOf(page);
    // Build messages for this file join the page's own findings, matched by written or real path.
    for (const project::Finding &finding : std::as_const(m_buildFindings))
        if (isDocumentOf(document, finding.place.path))
            here.append(finding);
    if (here.isEmpty()) {
        tell(QStringLiteral("この文書に問題はありません"));
        return;
    }
    // Ordered by line then column; stable_sort keeps findings at the same place in their earlier
    // order.
    auto before = [](const project::Finding &a, const project::Finding &b) {
        return std::pair(a.place.line, a.place.column) < std::pair(b.place.line, b.place.column);
    };
    std::stable_sort(here.begin(), here.end(), before);
    const auto [line, column] = document->editor()->caretLineAndColumn();
    // A finding at the caret, used only as the key for the searches below.
    const project::Finding caret{{document->FilePath, line, column}, {}, {}, {}};
    const project::Finding *target = nullptr;
    if (direction > 0) {
        // Next is the first finding strictly after the caret, wrapping to the first; e.g. findings
        // at 3:1, 8:1 and 12:1 with the caret at 8:5 give 12:1.
        const auto next = std::upper_bound(here.cbegin(), here.cend(), caret, before);
        target = next != here.cend() ? &*next : &here.constFirst();
    } else {
        // Previous is the last finding strictly before the caret, wrapping to the last; with the
        // caret at 3:1 exactly, lower_bound returns the start, so 12:1 is chosen.
        const auto next = std::lower_bound(here.cbegin(), here.cend(), caret, before);
        target = next != here.cbegin() ? &*std::prev(next) : &here.constLast();
    }
    // The move stays within this document; the problems band follows only while it shows.
    document->editor()->goToLine(target->place.line, target->place.column);
    if (ProblemsView->isChecked())
        Problems->selectFinding(*target);
    // The status bar repeats the kind, line and message of the finding reached.
    tell(QStringLiteral("%1 %2行: %3")
             .arg(target->severity == project::Finding::Severity::Error ? QStringLiteral("エラー") : QStringLiteral("警告"))
             .arg(target->place.line)
             .arg(target->message));
}

void TMainForm1::tell(const QString &text)
{
    // The bar comes up the first time there is something to say.
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // The message clears itself after kToldMs, five seconds.
    statusBar()->showMessage(text, kToldMs);
}
