#pragma once

#include "Kinds.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace scenario {
struct CompletionContext;
class ScanState;
}
class ProjectNames;
class QsciScintilla;

// Completion and parameter hints in a scenario's text area. After a key, the
// language's scanner says what is being typed at the caret: the first letters
// of a command bring the catalogue's mnemonics that start with them, each
// with its one-point help; "~", "@", "\", a menu item's "$" and "&#", "%#"
// bring the names of functions, labels and pages; inside a command's values a
// call tip shows its parameters with the current one marked (a project
// function's as its definition names them), and a variable's first letters
// bring the document's variables.
class ScenarioCompletion : public QObject
{
    Q_OBJECT
public:
    explicit ScenarioCompletion(QsciScintilla *text);
    ~ScenarioCompletion() override;

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    void setProjectNames(std::shared_ptr<const ProjectNames> names);

    enum class Trigger { Typed, Asked, Moved, Chosen };
    // Typed: a key changed the text; Asked: Ctrl+Space, which offers even
    // before a letter is typed; Moved: the caret moved, which only follows
    // with an open call tip; Chosen: a choice was written, which may open one.
    void update(Trigger trigger);

    // Enter with the list open: when the word typed is already complete (a
    // choice is that very word), the list closes, what ends the statement
    // (":" after a label, a command without values) is written, and Enter is
    // left to make the new line; otherwise Enter chooses from the list.
    void completeTypedWord();

    // The catalogue's number of the command whose word stands at a position
    // (in bytes of the widget's text), 0 when none does.
    int commandNumberAt(long position) const;

    // What is shown: the list's rows (empty when none), the call tip and the
    // parameter marked in it.
    QStringList shownList() const;
    QString shownCallTip() const;
    QString markedParameter() const;

private:
    struct Choice
    {
        QString row;        // as listed: the word and its description
        QByteArray insert;  // what choosing it writes, UTF-8
        QString word;       // the word alone, as typed
    };
    // The start of a line at or before this one where a statement begins,
    // as far as the text shows, with the scanner's state there.
    long statementLineBefore(long line, scenario::ScanState &state) const;
    static Choice commandChoice(int commandNumber, std::size_t signLength);
    std::vector<Choice> functionChoices(const QString &typed, long wordStart);
    void showList(long wordStart, std::vector<Choice> choices);
    // The call tip of the command or project function whose values are
    // being typed; false when there is none to show.
    bool showCallTipFor(const scenario::CompletionContext &context, long at);
    void showCallTip(long at, const std::string &head, const std::vector<std::string> &parameters, int argument);
    void hideList();
    void hideCallTip();
    void chosen(const QString &row);
    QStringList documentNames(scenario::SymbolKind wanted, long wordStart);

    QsciScintilla *m_text;
    bool m_enabled = true;
    std::shared_ptr<const ProjectNames> m_project;
    std::vector<Choice> m_choices;
    long m_wordStart = -1;
    QString m_tip;
    int m_tipMarkStart = 0, m_tipMarkEnd = 0;
    // The document's labels and functions, found when a list of them opens
    // and kept while it stays open, so that each letter typed only filters.
    QStringList m_cachedNames;
    int m_cachedKind = -1;
    long m_cachedAt = -1;
};
