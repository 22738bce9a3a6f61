#pragma once

#include "BreakpointFile.h"
#include "EditorSettings.h"
#include "Finding.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QDockWidget;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QWidget;

class TAbortForm1;
class TChildForm1;
class TCommandForm1;
class TSetForm1;
class TVeskHeaderList1;
class TVeskHeaderSource1;
class FindDialog;
class ReplaceDialog;
class KitOutputPane;
class OutlinePane;
class ProblemsPane;
class ProjectSession;
class ReferencesPane;
class ProjectNames;
namespace kitoutput { struct Place; }
class VariablesPane;
class CallStackPane;
class WatchPane;
namespace debugging { class Session; struct Frame; }


// The editor's frame: menus, tool bar, command explorer, help pane and the
// area the document windows live in. It holds the settings values that the
// other windows read (EditorSettings), the current command of the catalogue,
// and the list of open documents, the one in front of which is the current
// document.
class TMainForm1 : public QMainWindow, public EditorSettings
{
    Q_OBJECT
public:
    // Reads the settings from the working folder's Vesk.ini (FormCreate).
    explicit TMainForm1(QWidget *parent = nullptr);
    ~TMainForm1() override;

    // --- The current command of the catalogue ---------------------------
    QString CommandMnemonic;
    // Descriptions of parameters 1 to 10: ParamDescriptions[0] is parameter 1.
    std::array<QString, 10> ParamDescriptions;
    int ParamCount = 0;
    int CommandNumber = 0;        // 1 to 349 once a command was looked up

    // --- Documents -------------------------------------------------------
    // The current document: the document window in front (the one the
    // author sees and types in), which is the most recently created one
    // until another is brought forward; nullptr when none is open.
    TChildForm1 *ChildForm1() const;
    // Open document windows, oldest first.
    QList<TChildForm1 *> documents() const;
    int documentCount() const;
    // Opens a file the way a dropped file is opened: a new current document
    // in normal state, caret at the start. Throws Error when it cannot be read
    // and leaves no window for it.
    void openDroppedFile(const QString &path);
    // Opens each file like a dropped one; a file that cannot be read is
    // reported in an error box and the others open all the same.
    void openDroppedFiles(const QStringList &paths);
    // The files given on the command line (as the file association passes
    // them), opened like dropped files, but maximized when the author's
    // documents were when the editor last ran; relative paths are taken from
    // the working folder.
    void openCommandLineFiles(const QStringList &paths);

    // --- The dialogs, created once and kept hidden ------------------------
    TAbortForm1 *AbortForm1() const;
    TCommandForm1 *CommandForm1() const;
    TSetForm1 *SetForm1() const;
    TVeskHeaderSource1 *VeskHeaderSource1() const;
    TVeskHeaderList1 *VeskHeaderList1() const;
    FindDialog *FindDialog1() const { return m_findDialog; }
    ReplaceDialog *ReplaceDialog1() const { return m_replaceDialog; }

    // Draws the tool bar flat or raised after FlatToolBar (settings dialog).
    void applyFlatToolBar();

    // --- Widgets -----------------------------------------------------------
    QToolBar *ToolBar1 = nullptr;
    QWidget *CoolBar1 = nullptr;       // the explorer band at the left
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;      // page "TreeList"
    QWidget *TabSheet2 = nullptr;      // page "IndexList"
    QTreeWidget *Outline1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QWidget *CoolBar2 = nullptr;       // the help band at the bottom
    QTextEdit *RichEdit1 = nullptr;    // the one-point help pane
    QMdiArea *MdiArea1 = nullptr;

    QMenu *Menu1 = nullptr, *Menu2 = nullptr, *Menu3 = nullptr, *Menu4 = nullptr;
    QMenu *O1 = nullptr, *Help1 = nullptr;
    QMenu *Build1 = nullptr;   // the four build steps, as the tool bar's buttons run them
    QAction *New1 = nullptr, *NewProject1 = nullptr, *FromGame1 = nullptr, *Open1 = nullptr, *Close1 = nullptr, *Save1 = nullptr,
            *SaveAs1 = nullptr, *Print1 = nullptr, *Exit1 = nullptr;
    QAction *Undo1 = nullptr, *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr;
    QAction *Find1 = nullptr, *Replace1 = nullptr;
    QAction *N3 = nullptr, *N4 = nullptr, *N5 = nullptr;
    QAction *Cascade1 = nullptr, *Tile1 = nullptr, *Tile2 = nullptr;
    QAction *P1 = nullptr;
    QAction *Contents1 = nullptr, *Keyword1 = nullptr, *System3xS1 = nullptr, *About1 = nullptr;
    // The two items of ToolButton17's drop-down.
    QAction *GraphicALDPIXA1 = nullptr, *MusicALDONKA1 = nullptr;

    // The kit output band at the bottom, shown on the first tool run, and the
    // items that go with it and with scenario colouring.
    QDockWidget *KitOutputBand = nullptr;
    KitOutputPane *KitOutput = nullptr;
    QAction *KitOutputView = nullptr, *ColouringView = nullptr;
    QAction *NextPlace1 = nullptr, *PreviousPlace1 = nullptr;   // F4, Shift+F4

    // The project's outline band at the right, the references band at the
    // bottom, and the items that go to a name's definition and its uses.
    QDockWidget *OutlineBand = nullptr, *ReferencesBand = nullptr;
    OutlinePane *Outline = nullptr;
    ReferencesPane *References = nullptr;
    ProjectSession *Project = nullptr;
    QAction *OutlineView = nullptr;
    QAction *GoToDefinition1 = nullptr, *FindReferences1 = nullptr;   // F12, Shift+F12

    // Tool buttons; each runs the QAction it shows (ToolButtonN->defaultAction()),
    // shared with the menu item of the same command where there is one.
    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr,
                *ToolButton5 = nullptr, *ToolButton7 = nullptr, *ToolButton8 = nullptr,
                *ToolButton9 = nullptr, *ToolButton11 = nullptr, *ToolButton12 = nullptr,
                *ToolButton13 = nullptr, *ToolButton14 = nullptr, *ToolButton15 = nullptr,
                *ToolButton17 = nullptr, *ToolButton19 = nullptr;

    // --- Handlers ------------------------------------------------------------
    // Enabling rules of menus and tool buttons.
    void Timer1Timer();

    // File menu (Mainform.cpp)
    void New1Click();
    // A new project in a folder the user picks (MainformProject.cpp): its
    // headers and first scenario are written, DIR.HED becomes the project's
    // base header and the scenario opens.
    void NewProject1Click();
    // A project made from a game folder (MainformFromGame.cpp): the kit's
    // decompiler writes it into a folder the user picks, with its progress in
    // the kit output band; it then opens as a new project does, with the kit
    // of its version chosen.
    void FromGame1Click();
    void Open1Click();
    void Close1Click();
    void Save1Click();
    void SaveAs1Click();
    void Print1Click();
    void Exit1Click();
    // Edit and search menus
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Find1Click();
    void Replace1Click();
    void FindDialog1Find();
    void ReplaceDialog1Find();
    // View menu
    void N3Click();
    void N4Click();
    void N5Click();
    void Cascade1Click();
    void Tile1Click();
    void Tile2Click();
    // Settings: shows SetForm1 modally (Setform owns the dialog's logic).
    void P1Click();

    // Help and add-ins (MainformHelp.cpp)
    void Contents1Click();
    void Keyword1Click();
    void System3xS1Click();
    void About1Click();
    void GraphicALDPIXA1Click();
    void MusicALDONKA1Click();

    // Build buttons (MainformBuild.cpp)
    void ToolButton12Click();
    void ToolButton13Click();
    void ToolButton14Click();
    void ToolButton15Click();

    // Kit output and colouring (MainformKitOutput.cpp)
    void ColouringViewClick();
    void NextPlace1Click();
    void PreviousPlace1Click();
    // Opens the place's file, or brings its document forward, and puts the
    // caret there. Throws Error, with no window left, when it cannot be read.
    void openPlace(const kitoutput::Place &place);

    // Outline, navigation and checks (MainformProject.cpp)
    void GoToDefinition1Click();
    void FindReferences1Click();
    // Reads the project again when DirHedPath names another base header.
    void followDirHedPath();
    void openProjectPlace(const project::Place &place);
    // The page, line and column of the caret in the document in front, with
    // what was typed a moment ago scanned; nullopt without a document.
    struct CaretPlace
    {
        int page, line, column;
    };
    std::optional<CaretPlace> caretInProject();
    // The problems band at the bottom (MainformProject.cpp): every finding of
    // the checks and of the last build, shown from 表示 → 問題一覧; F8 and
    // Shift+F8 walk those of the document in front.
    QDockWidget *ProblemsBand = nullptr;
    ProblemsPane *Problems = nullptr;
    QAction *ProblemsView = nullptr;
    QAction *NextProblem1 = nullptr, *PreviousProblem1 = nullptr;   // F8, Shift+F8
    void NextProblem1Click();
    void PreviousProblem1Click();
    // Completion while typing (MainformCompletion.cpp): the view menu's
    // switch, and what the documents are offered of the project (the pages
    // of the compiler header of DirHedPath unless another source is set).
    QAction *CompletionView = nullptr;
    void CompletionViewClick();
    void setProjectNames(std::shared_ptr<const ProjectNames> names);

    // Command explorer (MainformExplorer.cpp)
    void Outline1Click();
    void Outline1DblClick();
    void ListBox1Click();
    void ListBox1DblClick();
    // Opens the command of the selected tree row.
    void OpenCommand();
    // Opens the command with this number (1 to 349).
    void OpenCommand(int commandNumber);
    // Puts a finished command text into the current document, replacing its
    // selection as one undoable edit, like a paste.
    void InsertCommandText(const QString &text);

    // The debugger (MainformDebug.cpp): the デバッグ menu, its bands, and the
    // game run under the engine's debugger. While it runs, the build buttons
    // wait.
    QMenu *Debug1 = nullptr;
    QAction *DebugStart1 = nullptr, *StepOver1 = nullptr, *StepIn1 = nullptr, *StepOut1 = nullptr,
            *Pause1 = nullptr, *DebugStop1 = nullptr, *Breakpoint1 = nullptr;
    QDockWidget *VariablesBand = nullptr, *CallStackBand = nullptr, *WatchBand = nullptr;
    VariablesPane *Variables = nullptr;
    CallStackPane *CallStack = nullptr;
    WatchPane *Watch = nullptr;
    debugging::Session *Debugger = nullptr;
    // F5: builds with the debug symbols and starts the game under the
    // debugger, or goes on from a stop.
    void DebugStart1Click();
    void StepOver1Click();
    void StepIn1Click();
    void StepOut1Click();
    void Pause1Click();
    void DebugStop1Click();
    // F9: sets or clears the breakpoint on the caret's line.
    void Breakpoint1Click();
    // The breakpoints of the project, by page as the engine names them.
    const breakpointfile::Breakpoints &projectBreakpoints();

    // Closing the main window (by Exit, the close box or the system): asks
    // about every modified document, the current one first, then from newest
    // to oldest, before closing any. Returns false, with every document still
    // open, when one of the questions or saves was cancelled.
    bool FormClose();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildBuildMenu();
    // "VESK", and the project whose base header the build buttons use.
    void showProjectInTitle();
    void buildPanels();
    void buildKitOutput();
    void buildProject();
    // Keeps the project told of the document's text and the document of its
    // findings.
    void watchDocument(TChildForm1 *document);
    void showProjectPages(const QList<int> &pages);
    void showWholeProject();
    void buildProblems();
    // The band lists the checks' findings page by page, then what the tools
    // of the last build said about places, errors first: all of them, or
    // those of some pages again.
    void showProblems();
    void showProblemsOf(const QList<int> &pages);
    void showProblemCounts();
    void takeBuildMessages();
    // Puts the caret on the next (direction 1) or previous (-1) finding of
    // the document in front, round its end.
    void stepProblem(int direction);
    // Says something in the status bar for a while.
    void tell(const QString &text);
    void buildCompletion();
    void buildDebugger();
    void connectDebugger();
    void startDebugging();
    // Keeps the document's breakpoints in the project's and gives them
    // those kept for its page.
    void watchBreakpoints(TChildForm1 *document);
    void storeBreakpoints(TChildForm1 *document);
    // The page's name as the engine knows it, "" for a file outside the project.
    QString debugSourceOf(const QString &path) const;
    QString pagePathOf(const QString &source) const;
    TChildForm1 *documentOfSource(const QString &source) const;
    void showStop(const debugging::Frame &top);
    // Opens the frame's page at its line; the current line is marked there.
    void showDebugPlace(const debugging::Frame &frame, bool current);
    void debugRunning();
    void debugEnded(const QString &how);
    void evaluateWatch(const QString &expression);
    TChildForm1 *createDocument();
    // The settings dialog's requests: its header editors, the tool bar's look.
    void connectSettingsDialog();
    void forgetDocument(TChildForm1 *document);
    void keepMaximized(QMdiSubWindow *activated);
    // Keeps whether the author's document windows show maximized, for the
    // files passed at the next start.
    void rememberMaximized(bool maximized);
    void closeSearchDialogs();
    // Destroys the document after the save question; false when it stays
    // open (the user cancelled the question or the save). A failed save
    // throws and keeps the window.
    bool closeDocumentAsking(TChildForm1 *document);
    void replaceAllInCurrent();
    // Runs the find step with the options and text of a find or replace dialog.
    void findStep(FindDialog *dialog);

    QList<QPointer<TChildForm1>> m_documents;   // in creation order
    // A maximized document just closed; the next one to come up is maximized.
    bool m_maximizeNextActive = false;
    // The window is being destroyed: what its bands and documents do then
    // is not the author's layout to keep.
    bool m_ending = false;
    FindDialog *m_findDialog = nullptr;
    ReplaceDialog *m_replaceDialog = nullptr;
    TAbortForm1 *m_abortForm = nullptr;
    TCommandForm1 *m_commandForm = nullptr;
    TSetForm1 *m_setForm = nullptr;
    TVeskHeaderSource1 *m_headerSource = nullptr;
    TVeskHeaderList1 *m_headerList = nullptr;
    std::shared_ptr<const ProjectNames> m_projectNames;
    breakpointfile::Breakpoints m_breakpoints;
    QString m_breakpointsPath;   // the file m_breakpoints was read from
    // What the tools of the last build said about places, as findings.
    project::Findings m_buildFindings;
    friend TMainForm1 *createForms();
};

// The application's forms, created once at start in this order and kept for
// the whole run: MainForm1, AbortForm1, CommandForm1, SetForm1,
// VeskHeaderSource1, VeskHeaderList1. The dialogs are owned by the main
// window and hidden. Null before createForms() and after the main window is
// gone.
extern TMainForm1 *MainForm1;
TMainForm1 *createForms();
