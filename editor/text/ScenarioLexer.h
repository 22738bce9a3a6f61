#pragma once

#include "Scanner.h"

#include <Qsci/qscilexercustom.h>

#include <cstddef>

class QFont;
class QPalette;

// Colouring of scenario sources: the styles of the engine's language and the
// lexer that gives them to the text area. The lexer only reads the text; the
// language's scanner decides what each stretch of it is.
namespace scenariostyle {

enum Style : char {
    Default,
    Comment,          // "; …", "// …", "/* … */"
    Message,          // '…'
    String,           // "…"
    Label,            // *name:
    Function,         // **name
    Command,          // a command word the catalogue knows
    UnknownCommand,   // a command word it does not know
    Number,
    Invalid,          // a byte that is no code page 932 character
    Variable,
    Jump,             // @l: \l: ~f &#x.adv: %#x.adv:
    Return,           // \0: %0: ~0
    Keyword,          // const if else
    Operator,
    MenuItem,         // $label$ … $
    StyleCount
};

// Styles whole lines of UTF-8 text (the document's form), one style per byte
// into styles, beginning in the scanner's state from. Returns the state at
// the end.
scenario::ScanState styleLines(const char *text, std::size_t length, scenario::ScanState from, char *styles);

} // namespace scenariostyle

class ScenarioLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    explicit ScenarioLexer(QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    // Styles from start (a line start) to the end of the line of end, in
    // slices, so that jumping to the end of a large file needs no copy of it.
    // Each line keeps the scanner's state at its start, where the next call
    // takes up.
    void styleText(int start, int end) override;

    // Colours for a light or dark palette, in the editor's font.
    void applyLook(const QPalette &palette, const QFont &font);
};
