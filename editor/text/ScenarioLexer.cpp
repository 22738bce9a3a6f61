#include "ScenarioLexer.h"

#include "CommandTable.h"
#include "DarkPalette.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace scenariostyle {

namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLower(unsigned char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool isWordByte(unsigned char c) { return isDigit(c) || isLower(c) || (c >= 'A' && c <= 'Z'); }

// The codec's placeholders U+10FE00..U+10FEFF in UTF-8.
bool isPlaceholderAt(const unsigned char *t, std::size_t n, std::size_t i)
{
    return i + 3 < n && t[i] == 0xF4 && t[i + 1] == 0x8F && (t[i + 2] & 0xFC) == 0xB8 && (t[i + 3] & 0xC0) == 0x80;
}

// The catalogue's mnemonics by their first byte, longest first, so that the
// first that fits is the longest match.
const std::array<std::vector<std::string_view>, 256> &mnemonicsByFirstByte()
{
    static const auto table = [] {
        std::array<std::vector<std::string_view>, 256> byFirst;
        for (const CommandEntry &entry : CommandTable) {
            const std::string_view mnemonic(entry.mnemonic);
            auto &list = byFirst[static_cast<unsigned char>(mnemonic.front())];
            if (std::find(list.begin(), list.end(), mnemonic) == list.end())
                list.push_back(mnemonic);
        }
        for (auto &list : byFirst)
            std::stable_sort(list.begin(), list.end(),
                             [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
        return byFirst;
    }();
    return table;
}

std::size_t commandLengthAt(const unsigned char *t, std::size_t n)
{
    for (std::string_view mnemonic : mnemonicsByFirstByte()[t[0]])
        if (mnemonic.size() <= n && std::memcmp(t, mnemonic.data(), mnemonic.size()) == 0)
            return mnemonic.size();
    return 0;
}

// The first c in t[from, n), or n.
std::size_t findByte(const unsigned char *t, std::size_t n, std::size_t from, unsigned char c)
{
    if (from >= n)
        return n;
    const void *at = std::memchr(t + from, c, n - from);
    return at ? std::size_t(static_cast<const unsigned char *>(at) - t) : n;
}

// The "*/" in t[from, n), or n.
std::size_t findCommentEnd(const unsigned char *t, std::size_t n, std::size_t from)
{
    for (std::size_t star = findByte(t, n, from, '*'); star < n; star = findByte(t, n, star + 1, '*'))
        if (star + 1 < n && t[star + 1] == '/')
            return star;
    return n;
}

bool containsAnyOf(const unsigned char *t, std::size_t from, std::size_t to, std::string_view bytes)
{
    return std::any_of(t + from, t + to, [&](unsigned char c) { return bytes.find(char(c)) != bytes.npos; });
}

class LineStyler
{
public:
    LineStyler(const unsigned char *text, std::size_t length, char *styles)
        : t(text), n(length), s(styles)
    {
    }

    // Returns whether the line ends inside a block comment.
    bool run(bool inComment)
    {
        std::size_t p = 0;
        if (inComment) {
            const std::size_t close = findCommentEnd(t, n, 0);
            if (close == n) {
                fill(0, n, BlockComment);
                return true;
            }
            p = fill(0, close + 2, BlockComment);
        }
        bool onlyBlanksBefore = p == 0;
        while (p < n) {
            const unsigned char c = t[p];
            if (c == ' ' || c == '\t') {
                s[p++] = Default;
                continue;
            }
            const bool lineStart = onlyBlanksBefore;
            onlyBlanksBefore = false;
            if (c == ';') {
                fill(p, n, Comment);
                break;
            }
            if (c == '/' && p + 1 < n && t[p + 1] == '*') {
                const std::size_t close = findCommentEnd(t, n, p + 2);
                if (close == n) {
                    fill(p, n, BlockComment);
                    markInvalid();
                    return true;
                }
                p = fill(p, close + 2, BlockComment);
                continue;
            }
            if (c == '\'' || c == '"') {
                // An unclosed quote ends with its line, not with the file.
                const std::size_t close = findByte(t, n, p + 1, c);
                p = fill(p, close == n ? n : close + 1, c == '\'' ? Message : String);
                continue;
            }
            if (c == '*' && lineStart) {
                const bool function = p + 1 < n && t[p + 1] == '*';
                const std::size_t name = p + (function ? 2 : 1);
                const std::size_t colon = findByte(t, n, name, ':');
                if (colon < n && colon > name && !containsAnyOf(t, name, colon, ";'\"")) {
                    p = fill(p, colon + 1, function ? Function : Label);
                    continue;
                }
            }
            if (c == '!') {
                const std::size_t close = findByte(t, n, p + 1, '!');
                if (close < n) {
                    p = fill(p, close + 1, Assignment);
                    continue;
                }
            }
            if (isDigit(c)) {
                std::size_t end = p;
                while (end < n && isDigit(t[end]))
                    ++end;
                p = fill(p, end, Number);
                continue;
            }
            // Named commands in small letters stand at a word's start; the
            // rest of such a word is a name, whatever it contains.
            const bool lower = isLower(c);
            if (!lower || p == 0 || !isWordByte(t[p - 1]))
                if (const std::size_t length = commandLengthAt(t + p, n - p)) {
                    p = fill(p, p + length, Command);
                    continue;
                }
            if (lower) {
                std::size_t end = p;
                while (end < n && isWordByte(t[end]))
                    ++end;
                p = fill(p, end, Default);
                continue;
            }
            s[p++] = Default;
        }
        markInvalid();
        return false;
    }

private:
    std::size_t fill(std::size_t from, std::size_t to, Style style)
    {
        std::memset(s + from, style, to - from);
        return to;
    }

    // Whatever an undecodable byte stands in, it is shown as one.
    void markInvalid()
    {
        for (std::size_t p = findByte(t, n, 0, 0xF4); p < n; p = findByte(t, n, p + 1, 0xF4))
            if (isPlaceholderAt(t, n, p))
                fill(p, p + 4, Invalid);
    }

    const unsigned char *t;
    std::size_t n;
    char *s;
};

} // namespace

bool styleLines(const char *text, std::size_t length, bool inBlockComment, char *styles)
{
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    std::size_t lineStart = 0;
    while (lineStart < length) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < length && t[lineEnd] != '\r' && t[lineEnd] != '\n')
            ++lineEnd;
        inBlockComment = LineStyler(t + lineStart, lineEnd - lineStart, styles + lineStart).run(inBlockComment);
        std::size_t next = lineEnd;
        if (next < length && t[next] == '\r')
            ++next;
        if (next < length && t[next] == '\n' && (next == lineEnd || t[next - 1] == '\r'))
            ++next;
        std::memset(styles + lineEnd, inBlockComment ? BlockComment : Default, next - lineEnd);
        lineStart = next;
    }
    return inBlockComment;
}

} // namespace scenariostyle

using namespace scenariostyle;

namespace {

// How much text one pass of the lexer reads at a time.
constexpr long kSliceBytes = 1 << 20;

struct Look
{
    const char *name;
    QRgb light;
    QRgb dark;
    bool bold;
};

// Indexed by Style; 0 stands for the palette's text colour.
constexpr Look kLooks[StyleCount] = {
    {"Default", 0, 0, false},
    {"Comment", 0x008000, 0x6A9955, false},
    {"Block comment", 0x008000, 0x6A9955, false},
    {"Message", 0xA31515, 0xCE9178, false},
    {"String", 0xA0522D, 0xD7BA7D, false},
    {"Label", 0xAF00DB, 0xFF8CCF, true},
    {"Function definition", 0x795E26, 0xDCDCAA, true},
    {"Variable assignment", 0x7A3E9D, 0xB392F0, false},
    {"Command", 0x0033B3, 0x569CD6, true},
    {"Number", 0x267F99, 0x4EC9B0, false},
    {"Invalid byte", 0xD00000, 0xFF5555, false},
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
    return style >= 0 && style < StyleCount ? QString::fromLatin1(kLooks[style].name) : QString();
}

void ScenarioLexer::styleText(int start, int end)
{
    QsciScintilla *text = editor();
    if (!text || end <= start)
        return;
    const auto send = [text](unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return text->SendScintilla(message, wParam, lParam);
    };
    const long lines = send(QsciScintillaBase::SCI_GETLINECOUNT);
    const auto startOfLine = [&](long line) {
        return line < lines ? send(QsciScintillaBase::SCI_POSITIONFROMLINE, line)
                            : send(QsciScintillaBase::SCI_GETLENGTH);
    };
    const long stop = startOfLine(send(QsciScintillaBase::SCI_LINEFROMPOSITION, end) + 1);
    bool inComment = start > 0 && send(QsciScintillaBase::SCI_GETSTYLEAT, start - 1) == BlockComment;
    std::vector<char> styles;
    for (long from = start; from < stop;) {
        long to = stop;
        if (to - from > kSliceBytes) {
            const long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, from + kSliceBytes);
            to = std::max(startOfLine(line), startOfLine(send(QsciScintillaBase::SCI_LINEFROMPOSITION, from) + 1));
        }
        const auto *bytes = reinterpret_cast<const char *>(
            send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        styles.resize(std::size_t(to - from));
        inComment = styleLines(bytes, styles.size(), inComment, styles.data());
        send(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(from));
        text->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()),
                            styles.data());
        from = to;
    }
}

void ScenarioLexer::applyLook(const QPalette &palette, const QFont &font)
{
    const bool dark = isDarkPalette(palette);
    const QColor text = palette.color(QPalette::Text);
    setDefaultPaper(palette.color(QPalette::Base));
    setPaper(palette.color(QPalette::Base), -1);
    setDefaultColor(text);
    setDefaultFont(font);
    for (int style = 0; style < StyleCount; ++style) {
        const Look &look = kLooks[style];
        const QRgb rgb = dark ? look.dark : look.light;
        setColor(rgb ? QColor(rgb) : text, style);
        QFont styleFont = font;
        styleFont.setBold(look.bold);
        setFont(styleFont, style);
    }
}
