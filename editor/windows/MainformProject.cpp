// The project's outline, the way from a name to its definition and uses,
// and the checks' marks in the documents.
#include "AtomicFile.h"
#include "Childform.h"
#include "Error.h"
#include "KitOutput.h"
#include "Mainform.h"
#include "OutlinePane.h"
#include "ProjectNames.h"
#include "ProjectSession.h"
#include "ReferencesPane.h"
#include "ScenarioEditor.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>

namespace {

// The bands' sizes when they first show, in pixels.
constexpr int kOutlineWidth = 280;
constexpr int kReferencesHeight = 120;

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
    SessionNames(const ProjectSession &session, std::shared_ptr<const ProjectNames> pages)
        : m_session(session)
        , m_pages(std::move(pages))
    {
    }
    QStringList functionNames() const override { return m_session.index().functionNames(); }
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
            for (TChildForm1 *document : documents())
                if (isDocumentOf(document, path))
                    return {document->editor()->utf8(), {}, true};
            try {
                return {atomicfile::readAll(path), {}};
            } catch (const Error &error) {
                return {std::nullopt, error.text()};
            }
        },
        this);
    // The marks are the compiler's, for the engine of the kit chosen.
    Project->setEngineVersion([this] {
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
    connect(OutlineView, &QAction::toggled, this, [this](bool shown) {
        if (!shown)
            return;
        resizeDocks({OutlineBand}, {kOutlineWidth}, Qt::Horizontal);
        showWholeProject();
    });
    Menu4->insertAction(KitOutputView, OutlineView);

    ReferencesBand = new QDockWidget(QStringLiteral("参照"), this);
    ReferencesBand->setObjectName(QStringLiteral("ReferencesBand"));
    ReferencesBand->setFeatures(QDockWidget::DockWidgetClosable);
    References = new ReferencesPane(ReferencesBand);
    ReferencesBand->setWidget(References);
    addDockWidget(Qt::BottomDockWidgetArea, ReferencesBand);
    ReferencesBand->hide();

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

    connect(Project, &ProjectSession::reset, this, &TMainForm1::showWholeProject);
    connect(Project, &ProjectSession::pagesChanged, this, &TMainForm1::showProjectPages);
    connect(Outline, &OutlinePane::placeChosen, this, &TMainForm1::openProjectPlace);
    connect(References, &ReferencesPane::placeChosen, this, &TMainForm1::openProjectPlace);
    // Without a project the outline follows the document in front.
    connect(MdiArea1, &QMdiArea::subWindowActivated, this, [this] {
        if (!Project->index().isProject())
            showWholeProject();
    });
    setProjectNames(std::make_shared<SessionNames>(*Project, m_projectNames));
    // Every page is read once the window is up, not before it shows.
    QMetaObject::invokeMethod(this, [this] { Project->open(DirHedPath); }, Qt::QueuedConnection);
}

void TMainForm1::watchDocument(TChildForm1 *document)
{
    connect(document->editor(), &ScenarioEditor::textEdited, this, [this, document] {
        Project->pageFor(document->FilePath, document->caption());
        Project->textChanged(document->FilePath);
    });
    // Loaded or saved, the document holds what its page was read from (or,
    // saved under a new name, becomes a page of its own): its findings are known.
    connect(document, &TChildForm1::fileLoadedOrSaved, this, [this](TChildForm1 *loaded) {
        showProjectPages({Project->pageFor(loaded->FilePath, loaded->caption())});
    });
    // Closed unsaved, the page is its file on disk again.
    connect(document, &TChildForm1::gone, this, [this](TChildForm1 *closed) {
        if (Project->index().pageOf(closed->FilePath) >= 0)
            Project->textChanged(closed->FilePath);
    });
    connect(document, &TChildForm1::definitionRequested, this, ui::handler(this, &TMainForm1::GoToDefinition1Click));
    connect(document, &TChildForm1::referencesRequested, this, ui::handler(this, &TMainForm1::FindReferences1Click));
}

void TMainForm1::followDirHedPath()
{
    if (DirHedPath != Project->baseHeaderPath())
        Project->open(DirHedPath);
}

void TMainForm1::showWholeProject()
{
    const project::ProjectIndex &index = Project->index();
    if (OutlineView->isChecked()) {
        QList<project::PageSummary> pages;
        if (index.isProject()) {
            for (int page = 0; page < Project->projectPageCount(); ++page)
                pages.append(index.summary(page));
        } else if (TChildForm1 *document = ChildForm1()) {
            pages.append(index.summary(Project->pageFor(document->FilePath, document->caption())));
        }
        Outline->showPages(pages, Project->note());
    }
    for (TChildForm1 *document : documents())
        document->editor()->setMarks(index.marks(Project->pageFor(document->FilePath, document->caption())));
}

void TMainForm1::showProjectPages(const QList<int> &pages)
{
    const project::ProjectIndex &index = Project->index();
    TChildForm1 *front = ChildForm1();
    for (int page : pages) {
        // A page's definitions are gathered only for the outline: a long
        // page has tens of thousands of them.
        if (OutlineView->isChecked()) {
            if (page < Project->projectPageCount())
                Outline->showPage(page, index.summary(page));
            else if (!index.isProject() && front && index.pageOf(front->FilePath) == page)
                Outline->showPages({index.summary(page)}, Project->note());
        }
        for (TChildForm1 *document : documents())
            if (index.pageOf(document->FilePath) == page)
                document->editor()->setMarks(index.marks(page));
    }
}

void TMainForm1::openProjectPlace(const project::Place &place)
{
    ui::guarded([&] { openPlace({place.path, place.line, place.column}); });
}

std::optional<TMainForm1::CaretPlace> TMainForm1::caretInProject()
{
    TChildForm1 *document = ChildForm1();
    if (!document)
        return std::nullopt;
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
    const std::optional<project::Place> place = Project->index().definitionAt(caret->page, caret->line, caret->column);
    if (place)
        openProjectPlace(*place);
    else
        QApplication::beep();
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
        return;
    }
    QList<ReferencesPane::Row> rows;
    for (const project::ProjectIndex::Reference &use : found->uses)
        rows.append({use.place, index.pageFile(use.page).entry, use.lineText});
    References->showRows(rows);
    ReferencesBand->setWindowTitle(QStringLiteral("参照: %1 (%2 件)").arg(found->name).arg(rows.size()));
    if (ReferencesBand->isHidden()) {
        ReferencesBand->show();
        resizeDocks({ReferencesBand}, {kReferencesHeight}, Qt::Vertical);
    }
    ReferencesBand->raise();
}
