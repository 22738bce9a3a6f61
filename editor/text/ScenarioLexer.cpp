/*
 * Turns scenario text into per-byte Scintilla styles. The language scanner walks the text and
 * reports typed spans to a Styler sink, which writes each span's style from a token-to-style
 * table; the placeholder bytes of undecodable input are then restyled as invalid.
 * ScenarioLexer::styleText feeds the document through this path in slices of about a megabyte,
 * each cut at a line start. It stores the scanner state of every line in Scintilla's line state,
 * so a later call can resume in the middle of the document. applyLook gives each style its colour
 * and font from a table indexed by Style, taking the light or dark entry to match the palette.
 */
#include "ScenarioLexer.h"

#include "DarkPalette.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QPalette>

#include <algorithm>
#include <cstring>
#include <vector>

namespace scenariostyle {

namespace {

using scenario::Token;

// Indexed by scenario::Token, so entries must follow that enum's order; the static_assert below
// catches only a difference in count, not two swapped rows.
constexpr Style kStyleOfToken[] = {
    Default,          // Blank
    Comment,          // Comment
    Command,          // Command
    UnknownCommand,   // UnknownCommand
    Variable,         // Variable
    Number,           // Number
    String,           // String
    Message,          // Message
    Label,            // LabelDefinition
    Function,         // FunctionDefinition
    Jump,             // Jump
    Return,           // Return
    Keyword,          // Keyword
    Operator,         // Operator
    MenuItem,         // MenuItem
    Invalid,          // Invalid
};
static_assert(std::size(kStyleOfToken) == std::size_t(Token::Count));

// The codec's placeholders U+10FE00..U+10FEFF in UTF-8.
bool isPlaceholderAt(const unsigned char *t, std::size_t n, std::size_t i)
{
    // i + 3 < n keeps all four bytes inside the text, so a sequence cut off at the text's end
    // keeps whatever style the scanner gave it.
    return i + 3 < n && t[i] == 0xF4 && t[i + 1] == 0x8F && (t[i + 2] & 0xFC) == 0xB8 && (t[i + 3] & 0xC0) == 0x80;
}

// Whatever an undecodable byte stands in (a comment, a message), it is shown
// as one.
void markInvalid(const char *text, std::size_t length, char *styles)
{
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    // Only a 0xF4 byte can begin a placeholder, so memchr jumps from one candidate to the next
    // instead of testing every byte.
    for (const void *at = std::memchr(t, 0xF4, length); at;) {
        const std::size_t p = std::size_t(static_cast<const unsigned char *>(at) - t);
        if (isPlaceholderAt(t, length, p))
            std::memset(styles + p, Invalid, 4);
        // Searching resumes one byte past the last 0xF4, whether it matched or not; when that 0xF4
        // was the final byte, the loop ends.
        at = p + 1 < length ? std::memchr(t + p + 1, 0xF4, length - p - 1) : nullptr;
    }
}

// Receives the scanner's output: each span becomes a run of one style byte, and each line start's
// state is collected only when a vector was given.
class Styler : public scenario::ScanSink
{
public:
    Styler(char *styles, std::vector<int> *lineStates) : m_styles(styles), m_lineStates(lineStates) {}
    void span(std::size_t start, std::size_t length, Token token) override
    {
        // The spans index the same bytes as the scanned text, so the styles buffer must be at
        // least as long as that text.
        std::memset(m_styles + start, kStyleOfToken[std::size_t(token)], length);
    }
    void lineStart(std::size_t, const scenario::ScanState &state) override
    {
        // styleLines passes no vector, so its callers get styles but no line states.
        if (m_lineStates)
            m_lineStates->push_back(state.toInt());
    }

private:
    char *m_styles;
    std::vector<int> *m_lineStates;
};

scenario::ScanState styleSlice(const char *text, std::size_t length, scenario::ScanState from, char *styles,
                               std::vector<int> *lineStates)
{
    Styler styler(styles, lineStates);
    const scenario::ScanState end =
        scenario::scan(std::string_view(text, length), from, scenario::Encoding::Utf8, styler);
    // Runs after the scan so the invalid style overwrites whatever token the scanner assigned to a
    // placeholder's bytes.
    markInvalid(text, length, styles);
    return end;
}

} // namespace

scenario::ScanState styleLines(const char *text, std::size_t length, scenario::ScanState from, char *styles)
{
    return styleSlice(text, length, from, styles, nullptr);
}

} // namespace scenariostyle

using namespace scenariostyle;

namespace {

// How much text one pass of the lexer reads at a time.
constexpr long kSliceBytes = 1 << 20;

// One row of the style table: the name description returns, colours for light and dark palettes,
// and the font's weight and slant.
struct Look
{
    const char *name;
    QRgb light;
    QRgb dark;
    bool bold;
    bool italic;
};

// Indexed by Style; 0 stands for the palette's text colour.
constexpr Look kLooks[StyleCount] = {
    {"Default", 0, 0, false, false},
    {"Comment", 0x008000, 0x6A9955, false, false},
    {"Message", 0xA31515, 0xCE9178, false, false},
    {"String", 0xA0522D, 0xD7BA7D, false, false},
    {"Label", 0xAF00DB, 0xFF8CCF, true, false},
    {"Function definition", 0x795E26, 0xDCDCAA, true, false},
    {"Command", 0x0033B3, 0x569CD6, true, false},
    {"Unknown command", 0x0033B3, 0x569CD6, false, true},
    {"Number", 0x267F99, 0x4EC9B0, false, false},
    {"Invalid byte", 0xD00000, 0xFF5555, false, false},
    {"Variable", 0x001080, 0x9CDCFE, false, false},
    {"Jump or call", 0xB35900, 0xFFB86C, false, false},
    {"Return", 0xB35900, 0xFFB86C, true, false},
    {"Keyword", 0x7F0055, 0xC586C0, true, false},
    {"Operator", 0, 0, false, false},
    {"Menu item", 0xC2185B, 0xF48FB1, false, false},
};

} // namespace

ScenarioLexer::ScenarioLexer(QObject *parent)
    : QsciLexerCustom(parent)
{
}

const char *ScenarioLexer::language() const
{
    return "Scenario";
}

QString ScenarioLexer::description(int style) const
{
    // Outside 0 to StyleCount - 1 the description is empty.
    return style >= 0 && style < StyleCount ? QString::fromLatin1(kLooks[style].name) : QString();
}

void ScenarioLexer::styleText(int start, int end)
{
    QsciScintilla *text = editor();
    if (!text || end <= start)
        return;
    // Wraps SendScintilla with zero defaults so most messages below fit in one short call.
    const auto send = [text](unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return text->SendScintilla(message, wParam, lParam);
    };
    const long lines = send(QsciScintillaBase::SCI_GETLINECOUNT);
    const auto startOfLine = [&](long line) {
        return line < lines ? send(QsciScintillaBase::SCI_POSITIONFROMLINE, line)
                            : send(QsciScintillaBase::SCI_GETLENGTH);
    };
    // stop is the start of the line after end's line, or the document length when end lies on the
    // last line, so only whole lines are styled.
    const long stop = startOfLine(send(QsciScintillaBase::SCI_LINEFROMPOSITION, end) + 1);
    long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    scenario::ScanState state =
        line > 0 ? scenario::ScanState::fromInt(int(send(QsciScintillaBase::SCI_GETLINESTATE, line)))
                 : scenario::ScanState();
    std::vector<char> styles;
    std::vector<int> lineStates;
    for (long from = start; from < stop;) {
        long to = stop;
        if (to - from > kSliceBytes) {
            const long cut = send(QsciScintillaBase::SCI_LINEFROMPOSITION, from + kSliceBytes);
            to = std::max(startOfLine(cut), startOfLine(send(QsciScintillaBase::SCI_LINEFROMPOSITION, from) + 1));
        }
        const auto *bytes = reinterpret_cast<const char *>(
            send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        // One buffer serves every slice; resizing it to this slice keeps styles.size() equal to
        // the number of bytes scanned.
        styles.resize(std::size_t(to - from));
        // Emptied for each slice because its states are written out before the next one, while
        // line keeps counting across slices.
        lineStates.clear();
        state = styleSlice(bytes, styles.size(), state, styles.data(), &lineStates);
        send(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(from));
        // Sent directly because the send lambda's lParam is a long and cannot carry the buffer
        // pointer.
        text->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()),
                            styles.data());
        // The state where each line starts, for the next call to begin with.
        for (int lineState : lineStates)
            send(QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(++line), lineState);
        from = to;
    }
}

void ScenarioLexer::applyLook(const QPalette &palette, const QFont &font)
{
    const bool dark = isDarkPalette(palette);
    const QColor text = palette.color(QPalette::Text);
    setDefaultPaper(palette.color(QPalette::Base));
    // Style -1 sets the paper of every style, so no style keeps the old background after a palette
    // change.
    setPaper(palette.color(QPalette::Base), -1);
    setDefaultColor(text);
    setDefaultFont(font);
    for (int style = 0; style < StyleCount; ++style) {
        const Look &look = kLooks[style];
        const QRgb rgb = dark ? look.dark : look.light;
        // Every style's colour and font is set on each call, so switching between light and dark
        // replaces all of them.
        setColor(rgb ? QColor(rgb) : text, style);
        QFont styleFont = font;
        styleFont.setBold(look.bold);
        styleFont.setItalic(look.italic);
        setFont(styleFont, style);
    }
}
