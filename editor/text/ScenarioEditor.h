#pragma once

#include "LargeBlocks.h"
#include "TextMark.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

class ProjectNames;
class QsciScintilla;
class ScenarioCompletion;
class QTimer;
class ScenarioLexer;

// The text area of a document window. The editing widget is wrapped here
// once; nothing else in the editor talks to it.
//
// Text is held as UTF-8 made by the code page 932 codec, whose placeholders
// carry the bytes it cannot decode, so that bytes() gives back exactly what
// setBytes() took. Line breaks stay as the file had them; only lines that
// the user adds take the document's line break (CR LF for a new document, the
// file's first line break for a loaded one). Text that comes in by typing,
// pasting, dropping or replacing is put into its code page 932 form on the
// way in, so that what the document shows is what a save writes.
class ScenarioEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ScenarioEditor(QWidget *parent = nullptr);
    ~ScenarioEditor() override;

    // Replaces the whole text with a code page 932 file image. Forgets the
    // undo history, clears the modified flag, puts the caret at the start.
    void setBytes(const QByteArray &cp932);
    // The whole text as code page 932.
    QByteArray bytes() const;
    // A copy of the whole text in the widget's UTF-8 form, taken without
    // moving the text around the widget's gap, as an edit leaves it.
    QByteArray utf8() const;

    // The whole text, for reading (placeholders stand for undecodable bytes).
    QString text() const;
    int length() const;          // in characters

    // Set by every edit; cleared by setBytes() and markSaved().
    bool isModified() const;
    void markSaved();

    bool hasSelection() const;
    QString selectedText() const;
    // Selection and caret in characters from the start of the text.
    int selectionStart() const;
    int selectionLength() const;
    void select(int start, int length);
    int caretPosition() const;
    void setCaretPosition(int position);

    // Replaces the selection (or inserts at the caret) with text, as one
    // undoable edit, exactly as a paste does but without the clipboard. Line
    // feeds become the document's line break.
    void replaceSelectionAsPaste(const QString &text);
    // Replaces the selection with text as typed (no line break conversion).
    void replaceSelection(const QString &text);

    void undo();
    void cut();
    void copy();
    void paste();

    // Searches from the caret to the end of the text; on a match selects it
    // and returns true. Case-insensitive unless matchCase.
    bool findForward(const QString &what, bool matchCase, bool wholeWord);
    // Replaces every match in the text, as one undoable edit. Returns the count.
    int replaceAll(const QString &what, const QString &with, bool matchCase, bool wholeWord);

    // Puts the caret on a line (from 1) at a column (from 1, counted in bytes
    // of the line's code page 932 form, as the kit's tools count; 0 is the
    // line's start), both kept inside the text, and shows it.
    void goToLine(int line, int column);

    // Syntax colouring of the scenario language, off at first. The text is
    // only styled where it is shown and before it.
    void setColouring(bool on);
    bool colouring() const;
    // The style of the character at a position, and how many characters from
    // the start are styled so far.
    int styleAt(int position) const;
    int styledLength() const;

    // Completion and parameter hints while typing, on at first: a list of
    // what fits the word being typed, a call tip in a command's values.
    // Ctrl+Space asks at the caret, Esc closes.
    void setCompletion(bool on);
    bool completion() const;
    // The project's functions and pages that completion offers besides the
    // document's own labels and functions.
    void setProjectNames(std::shared_ptr<const ProjectNames> names);
    // What completion shows: the list's rows (empty when it is closed), the
    // call tip and the parameter marked in it.
    QStringList completionList() const;
    QString callTip() const;
    QString callTipParameter() const;

    // The print dialog through the ui seam, then the text on the chosen
    // printer under that job title. A print to a file proposes fileName.
    // Returns false when cancelled.
    bool print(const QString &jobTitle, const QString &fileName);

    // Gives back the memory of the widget's large buffers that holds only
    // zeros (the styles of text not coloured yet, room not used yet). Done by
    // itself a while after edits, which move those zeros about.
    std::size_t releaseUnusedMemory();

    // Check marks, drawn under the text; resting the mouse on one shows its
    // reason. Edits carry them along until the next call replaces them all;
    // while the author types, new marks wait until the typing pauses.
    void setMarks(const QList<TextMark> &marks);
    QList<TextMark> marks() const { return m_marks; }
    // How many of the marks are drawn in the text.
    int drawnMarkCount() const;
    // The reason of the mark at a position (in characters), "" for none.
    QString markReasonAt(int position) const;
    // The catalogue's one-point help of the command whose word stands at a
    // position (in characters), as the explorer shows it; "" for none. It
    // shows when the mouse rests on the word, and F1 shows it at the caret.
    QString commandHelpAt(int position) const;
    void showCommandHelp();
    // The caret's line (from 1) and column (from 1, in bytes of the line's
    // code page 932 form).
    std::pair<int, int> caretLineAndColumn() const;

    // Breakpoints, red dots in the margin at the left of the text: a click
    // there or toggleBreakpoint() sets and clears one, and the margin's
    // context menu gives one a condition. They move with their lines as the
    // text is edited. One the engine did not accept is drawn hollow and says
    // why when the mouse rests on it.
    struct Breakpoint
    {
        int line = 0;   // from 1
        QString condition;
        bool verified = true;
        QString reason;   // why the engine did not accept it
    };
    QList<Breakpoint> breakpoints() const;   // by line
    void setBreakpoints(const QList<Breakpoint> &breakpoints);
    void toggleBreakpoint(int line);
    void setBreakpointCondition(int line, const QString &condition);
    // Takes the engine's verdict on the breakpoint of a line.
    void setBreakpointVerdict(int line, bool verified, const QString &reason);
    // The text shown when the mouse rests on a line's breakpoint; "" for none.
    QString breakpointTipAt(int line) const;
    // Asks for a condition of the line's breakpoint through the ui seam
    // (the margin's context menu); a breakpoint is set when there is none.
    void askBreakpointCondition(int line);

    // The line where the game stopped, marked with an arrow and its
    // background; 0 for none.
    void setCurrentLine(int line);
    int currentLine() const;

    // The name of a variable or function at a position (in characters), ""
    // when there is none.
    QString nameAt(int position) const;
    // While set, resting the mouse on a name asks for its value: the answer
    // is shown at the place through showNameValue.
    void setNameValuesAsked(bool asked);
    void showNameValue(const QString &text, const QPoint &globalPosition);

signals:
    void breakpointsChanged();
    // The mouse rests on a name while name values are asked for.
    void nameValueAsked(const QString &name, const QPoint &globalPosition);
    // A right click (or the menu key) asks for the context menu here.
    void contextMenuRequested(const QPoint &globalPosition);
    // The text was or is about to be changed by the user or an edit command.
    void textEdited();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyFont();
    void applyPalette();
    void edited();
    void setUpMarks();
    void applyMarkColours();
    // The position of a column (as goToLine counts it) in a line (from 0).
    long positionOfColumn(long lineIndex, int column) const;
    QString markReasonAtByte(long position) const;
    QString commandHelpAtByte(long position) const;
    void showMarks();
    void setUpBreakpoints();
    // The margin's menu for a line; false when the point is not in the margin.
    bool marginMenu(const QPoint &point, const QPoint &globalPosition);
    int breakpointHandleAt(int lineIndex) const;
    void drawBreakpoint(int handle);
    QString nameAtByte(long position) const;
    struct BreakpointData
    {
        QString condition;
        bool verified = true;
        QString reason;
        int marker = -1;
    };
    // By the widget's handle of the marker, which follows its line.
    QMap<int, BreakpointData> m_breakpoints;
    int m_currentLine = 0;
    bool m_nameValuesAsked = false;
    QList<TextMark> m_marks;
    // The marks shown are m_marks where they were put: neither an edit nor
    // new text since.
    bool m_marksStand = false;
    QList<TextMark> m_waitingMarks;
    QTimer *m_marksPause = nullptr;
    QElapsedTimer m_sinceEdit;
    largeblocks::KeptBlocks m_blocks;
    QTimer *m_afterEdits;
    QsciScintilla *m_text;
    ScenarioLexer *m_lexer = nullptr;   // while colouring is on
    ScenarioCompletion *m_completion;
};
