// The kit output band of the main window and the colouring of scenarios.
#include "AtomicFile.h"
#include "Childform.h"
#include "KitOutputPane.h"
#include "Mainform.h"
#include "ScenarioEditor.h"
#include "SettingsFile.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>

namespace {

// The band's height when it first shows, in pixels: about six lines.
constexpr int kBandHeight = 100;

// The open document of this file, compared by the file itself, or nullptr.
TChildForm1 *documentOfFile(const QList<TChildForm1 *> &documents, const QString &path)
{
    // canonicalFilePath is empty for a file that does not exist, so a missing file matches no
    // document, not even one whose own path is empty.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    for (TChildForm1 *document : documents)
        if (QFileInfo(document->FilePath).canonicalFilePath() == wanted)
            return document;
    return nullptr;
}

} // namespace

void TMainForm1::buildKitOutput()
{
    // With DockWidgetClosable as its only feature the band can be closed but not floated or moved;
    // it starts hidden until a run shows it.
    KitOutputBand = new QDockWidget(QStringLiteral("キット出力"), this);
    KitOutputBand->setObjectName(QStringLiteral("KitOutputBand"));
    KitOutputBand->setFeatures(QDockWidget::DockWidgetClosable);
    KitOutput = new KitOutputPane(KitOutputBand);
    KitOutputBand->setWidget(KitOutput);
    addDockWidget(Qt::BottomDockWidgetArea, KitOutputBand);
    KitOutputBand->hide();

    // The dock's own toggle action keeps the menu check in step with the band, including when the
    // band is closed by its title-bar button.
    KitOutputView = KitOutputBand->toggleViewAction();
    KitOutputView->setText(QStringLiteral("キット出力(&K)"));
    ColouringView = new QAction(QStringLiteral("構文の色分け(&Y)"), this);
    ColouringView->setCheckable(true);
    ColouringView->setChecked(SyntaxColouring);
    connect(ColouringView, &QAction::triggered, this, ui::handler(this, &TMainForm1::ColouringViewClick));
    // The two items go right after N5; if N5 is the last action, value() gives null and
    // insertActions appends them at the end.
    Menu4->insertActions(Menu4->actions().value(Menu4->actions().indexOf(N5) + 1), {KitOutputView, ColouringView});

    // F4 and Shift+F4 step through the places the kit output found, added under a new separator at
    // the end of Menu3.
    NextPlace1 = new QAction(QStringLiteral("次のエラー箇所へ(&N)"), this);
    NextPlace1->setShortcut(QKeySequence(Qt::Key_F4));
    PreviousPlace1 = new QAction(QStringLiteral("前のエラー箇所へ(&P)"), this);
    PreviousPlace1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    connect(NextPlace1, &QAction::triggered, this, ui::handler(this, &TMainForm1::NextPlace1Click));
    connect(PreviousPlace1, &QAction::triggered, this, ui::handler(this, &TMainForm1::PreviousPlace1Click));
    Menu3->addSeparator();
    Menu3->addActions({NextPlace1, PreviousPlace1});

    // Single shot: only the first run shows the band and sets its height, so a band closed after
    // that stays closed on later runs.
    connect(
        KitOutput, &KitOutputPane::runStarted, this,
        [this] {
            KitOutputBand->show();
            resizeDocks({KitOutputBand}, {kBandHeight}, Qt::Vertical);
        },
        Qt::SingleShotConnection);
    // Opening a place reads its file, which can throw, so the call runs inside ui::guarded instead
    // of straight from the signal.
    connect(KitOutput, &KitOutputPane::placeChosen, this,
            [this](const kitoutput::Place &place) { ui::guarded([&] { openPlace(place); }); });
}

void TMainForm1::ColouringViewClick()
{
    // The new state reaches every open document at once and is saved as VESK/SyntaxColor for the
    // next start.
    SyntaxColouring = ColouringView->isChecked();
    for (TChildForm1 *document : documents())
        document->editor()->setColouring(SyntaxColouring);
    SettingsFile(SettingsFolder).writeBool(QStringLiteral("VESK"), QStringLiteral("SyntaxColor"), SyntaxColouring);
}

void TMainForm1::NextPlace1Click()
{
    KitOutput->nextPlace();
}

void TMainForm1::PreviousPlace1Click()
{
    KitOutput->previousPlace();
}

void TMainForm1::openPlace(const kitoutput::Place &place)
{
    // An open document of the same file is reused even when its path is spelled differently, so
    // one file never gets two windows.
    TChildForm1 *document = documentOfFile(documents(), place.file);
    if (document) {
        if (document->isMinimized())
            document->showNormal();
        MdiArea1->setActiveSubWindow(document);
    } else {
        // Read first: a file that cannot be read leaves no empty window.
        const QByteArray bytes = atomicfile::readAll(place.file);
        document = createDocument();
        document->loadFile(place.file, bytes);
        document->showMaximized();
    }
    // Both branches end here: the caret moves to the reported line and column and the editor takes
    // focus.
    document->editor()->goToLine(place.line, place.column);
    document->editor()->setFocus();
}
