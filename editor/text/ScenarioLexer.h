#pragma once

#include <Qsci/qscilexercustom.h>

#include <cstddef>

class QFont;
class QPalette;

// Colouring of scenario sources: the styles of the engine's language and the
// lexer that gives them to the text area. The lexer only reads the text.
namespace scenariostyle {

enum Style : char {
    Default,
    Comment,        // ";" to the end of the line
    BlockComment,   // "/* … */", over lines
    Message,        // '…'
    String,         // "…"
    Label,          // *name:
    Function,       // **name:
    Assignment,     // !name:…!
    Command,        // a mnemonic of the command catalogue
    Number,
    Invalid,        // a byte that is no code page 932 character
    StyleCount
};

// Styles the whole lines of UTF-8 text (the document's form), one style per
// byte into styles. inBlockComment: the text begins inside "/* … */".
// Returns whether it ends inside one. A line break takes the style of the
// state after its line, so that the next call can be told where it starts.
bool styleLines(const char *text, std::size_t length, bool inBlockComment, char *styles);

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
    void styleText(int start, int end) override;

    // Colours for a light or dark palette, in the editor's font.
    void applyLook(const QPalette &palette, const QFont &font);
};
