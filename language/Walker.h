/*
 * Cuts a scenario text into contiguous token spans in one pass and reports the names it defines
 * and uses, for sinks that take spans, line starts, statement starts and symbols. run() handles
 * blanks, line breaks and comments itself and hands every other byte to statement() or
 * expression(), chosen by the current Context. Each of these emits one span, moves p past it and
 * sets the context for what follows. That context and three flags live in one int, which the
 * constructor takes and run() returns, so a walk can resume where an earlier one stopped.
 * Characters are measured as Shift JIS or UTF-8, and bytes that form no character become Invalid
 * spans of their own.
 */
#pragma once

// The one walk over a scenario text that the scanner's users share; each
// user hands it a sink of its own (tokens, symbols, what is typed), inlined
// so that the walk stays as quick as a plain loop.

#include "Catalogue.h"
#include "Kinds.h"

#include <cstring>
#include <string_view>

namespace scenario::walk {

// Where in a statement the walk stands. Kept in a ScanState's bits.
enum Context : int {
    Statement,      // where a statement begins
    Arguments,      // a command's or call's values, up to ":"
    Assignment,     // inside "!…!"
    Condition,      // "{expr:"
    Loop,           // "<…:"
    ConstType,      // right after "const"
    Constants,      // "C1 = 1, C2 = 2:"
    FunctionHead,   // "**name p1, p2:"
    MenuText,       // after "$label$", up to the closing "$"
    AfterElse,      // after "else": "{" opens a block, "if" a condition
};

// The low four bits hold a Context (0 to 9) and the flags sit above them, so setContext() can
// replace the context while keeping kBlockComment.
constexpr int kContextMask = 0x0F;
constexpr int kBlockComment = 0x10;
constexpr int kAfterOperand = 0x20;   // the expression so far could end here
constexpr int kConstValue = 0x40;     // after "=" of a constant

inline int contextOf(int bits) { return bits & kContextMask; }

// A do-nothing sink; users override what they need.
struct NullSink
{
    // span gets a byte offset, a length and the token; lineStart gets a new line's offset and the
    // state bits there; symbol gets the name's offset and length, its line, its byte column and
    // the command number (0 if none).
    void span(std::size_t, std::size_t, Token) {}
    void lineStart(std::size_t, int) {}
    void statementStart(std::size_t) {}
    void symbol(SymbolKind, std::size_t, std::size_t, int, int, int) {}
};

inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool isLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline bool isHex(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool isBreak(unsigned char c) { return c == '\r' || c == '\n'; }
// A NUL byte counts as blank, so stray zeros join the blank run around them.
inline bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0; }

template<typename Sink>
class Walker
{
public:
    // state is the bits an earlier run() returned, or 0 for a fresh start in Statement context;
    // lines and columns still count from the start of the given text, as m_line and m_lineStart
    // start at 0.
    Walker(std::string_view text, int state, Encoding encoding, Sink &sink)
        : t(reinterpret_cast<const unsigned char *>(text.data())), n(text.size()), m_bits(state),
          m_utf8(encoding == Encoding::Utf8), m_sink(sink)
    {
    }

    // Every branch emits at least one byte and moves p forward, so the loop ends at the text's end
    // and sinks see every byte once, in order.
    int run()
    {
        while (p < n) {
            // A comment left open by an earlier line, or by an earlier walk's state, is read on
            // before anything else.
            if (m_bits & kBlockComment) {
                blockCommentRest();
                continue;
            }
            const unsigned char c = t[p];
            if (isBreak(c)) {
                lineBreak();
                continue;
            }
            if (isBlank(c)) {
                std::size_t end = p + 1;
                while (end < n && isBlank(t[end]))
                    ++end;
                emit(end, Token::Blank);
                continue;
            }
            // The comment's span stops before the line break, so lineBreak() still counts the line
            // and resets the context.
            if (c == ';' || (c == '/' && p + 1 < n && t[p + 1] == '/')) {
                emit(lineEnd(p), Token::Comment);
                continue;
            }
            if (c == '/' && p + 1 < n && t[p + 1] == '*') {
                m_bits |= kBlockComment;
                blockCommentRest(2);
                continue;
            }
            // Outside these three contexts every byte belongs to a value list or an expression.
            if (context() == Statement || context() == AfterElse || context() == MenuText)
                statement(c);
            else
                expression(c);
        }
        // The bits include an open block comment and a half-read statement, for the walk of the
        // next piece.
        return m_bits;
    }

    int line() const { return m_line; }

    // Past the closing quote of the quoted text that starts at i, or at the
    // line's end when there is none; "\" takes the character after it as text.
    std::size_t quotedEnd(std::size_t i, unsigned char quote) const
    {
        ++i;
        // Quotes and line breaks are never the second byte of a character:
        // without a "\" before it, the first quote of the line closes.
        const std::size_t end = lineEnd(i);
        // Fast path: when the first quote on the line has no "\" before it, or the line holds
        // neither a quote nor a "\", no character walk is needed.
        if (const void *found = std::memchr(t + i, quote, end - i)) {
            const std::size_t close = std::size_t(static_cast<const unsigned char *>(found) - t);
            if (!std::memchr(t + i, '\\', close - i))
                return close + 1;
        } else if (!std::memchr(t + i, '\\', end - i)) {
            return end;
        }
        // A "\" byte can also be the second byte of a Shift JIS character (trail bytes run from
        // 0x40), so the slow path steps by whole characters to tell an escape from such a byte.
        while (i < n) {
            const unsigned char c = t[i];
            if (c == quote)
                return i + 1;
            if (isBreak(c))
                return i;
            // A "\" before a line break escapes nothing; the break still ends the text.
            if (c == '\\' && i + 1 < n && !isBreak(t[i + 1])) {
                bool valid;
                i += 1 + characterAt(i + 1, valid);
                continue;
            }
            if (c < 0x80) {
                ++i;
                continue;
            }
            bool valid;
            i += characterAt(i, valid);
        }
        // Reached when the text ends before any quote or break.
        return n;
    }

private:
    // --- characters ---------------------------------------------------------

    // The length of the character at i, and whether it is one.
    std::size_t characterAt(std::size_t i, bool &valid) const
    {
        const unsigned char c = t[i];
        valid = true;
        if (c < 0x80)
            return 1;
        // Shift JIS: 0xA1 to 0xDF stand alone; a lead byte of 0x81 to 0x9F or 0xE0 to 0xFC takes a
        // trail of 0x40 to 0x7E or 0x80 to 0xFC; anything else is one invalid byte.
        if (!m_utf8) {
            if (c >= 0xA1 && c <= 0xDF)
                return 1;   // half-width katakana
            if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < n) {
                const unsigned char d = t[i + 1];
                if ((d >= 0x40 && d <= 0x7E) || (d >= 0x80 && d <= 0xFC))
                    return 2;
            }
            valid = false;
            return 1;
        }
        // The lead byte gives the length: E3 81 82 is 3 bytes. Bytes 0x80 to 0xC1 cannot lead, and
        // a short or broken sequence counts as one invalid byte, so scanning resumes at the byte
        // after it.
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > n) {
            valid = false;
            return 1;
        }
        for (std::size_t k = 1; k < length; ++k)
            if ((t[i + k] & 0xC0) != 0x80) {
                valid = false;
                return 1;
            }
        // The codec's stand-ins for bytes that were no character.
        if (length == 4 && c == 0xF4 && t[i + 1] == 0x8F && (t[i + 2] & 0xFC) == 0xB8)
            valid = false;
        return length;
    }

    // Past the characters of a name from i: ASCII bytes for which allowed()
    // holds and every non-ASCII character.
    template<typename Allowed>
    std::size_t nameEnd(std::size_t i, Allowed allowed) const
    {
        while (i < n) {
            const unsigned char c = t[i];
            if (c < 0x80) {
                if (!allowed(c))
                    break;
                ++i;
                continue;
            }
            bool valid;
            const std::size_t length = characterAt(i, valid);
            // An invalid character ends the name so that it gets a span of its own.
            if (!valid)
                break;
            i += length;
        }
        return i;
    }

    std::size_t identifierEnd(std::size_t i) const
    {
        // "." belongs to identifiers, so "a.b" is one name.
        return nameEnd(i, [](unsigned char c) { return isLetter(c) || isDigit(c) || c == '.'; });
    }

    // Labels: any characters but "$", ",", ";", ":" and blanks.
    std::size_t labelEnd(std::size_t i) const
    {
        return nameEnd(i, [](unsigned char c) {
            return c > ' ' && c != '$' && c != ',' && c != ';' && c != ':' && c != 0x7F;
        });
    }

    // Page files: up to the ":" (or a blank, a separator or a comment).
    std::size_t pageEnd(std::size_t i) const
    {
        // "." is allowed, so a page name such as "x.adv" is read whole.
        return nameEnd(i, [](unsigned char c) { return c > ' ' && c != ':' && c != ',' && c != ';' && c != '$'; });
    }

    // Finds the first "\n", then any "\r" before it, and returns the earlier break: from 0 in
    // "ab\r\n" it gives 2, and with no break it gives n.
    std::size_t lineEnd(std::size_t i) const
    {
        const void *lf = std::memchr(t + i, '\n', n - i);
        const std::size_t limit = lf ? std::size_t(static_cast<const unsigned char *>(lf) - t) : n;
        const void *cr = std::memchr(t + i, '\r', limit - i);
        return cr ? std::size_t(static_cast<const unsigned char *>(cr) - t) : limit;
    }

    // --- state --------------------------------------------------------------

    int context() const { return contextOf(m_bits); }
    void setContext(int context, bool afterOperand = false)
    {
        // Only kBlockComment survives; kConstValue is cleared, and kAfterOperand is cleared unless
        // afterOperand asks for it.
        m_bits = (m_bits & kBlockComment) | context | (afterOperand ? kAfterOperand : 0);
    }
    void setAfterOperand(bool after)
    {
        m_bits = after ? (m_bits | kAfterOperand) : (m_bits & ~kAfterOperand);
    }

    void emit(std::size_t end, Token token)
    {
        // Spans are contiguous: each starts at p, where the last one ended.
        m_sink.span(p, end - p, token);
        p = end;
    }

    void symbol(SymbolKind kind, std::size_t start, std::size_t end, int commandNumber = 0)
    {
        // The column is the byte distance from the current line's start.
        m_sink.symbol(kind, start, end - start, m_line, int(start - m_lineStart), commandNumber);
    }

    void lineBreak()
    {
        std::size_t end = p + 1;
        // CR LF is one break and one span.
        if (t[p] == '\r' && end < n && t[end] == '\n')
            ++end;
        emit(end, Token::Blank);
        ++m_line;
        // After emit(), p is the new line's first byte.
        m_lineStart = p;
        // A value list that could end at the line's end and is not followed
        // by a "," or an operator lost its ":" (it is being typed): the next
        // line starts a statement of its own.
        const int context = this->context();
        // Example: after "~foo 1" at a line's end the context is Arguments with kAfterOperand set,
        // so the next line is a statement; after "~foo 1," the flag is clear and the next line
        // continues the values. Inside a block comment the context is kept, and menu text always
        // ends with its line.
        if ((m_bits & kAfterOperand) && context != Statement && context != MenuText && !(m_bits & kBlockComment))
            setContext(Statement);
        else if (context == MenuText)
            setContext(Statement);
        // The sink gets the bits the new line starts in, the same bits a walk from this line would
        // take.
        m_sink.lineStart(p, m_bits);
    }

    void blockCommentRest(std::size_t skip = 0)
    {
        // The search stops at the line's end, so each line of a block comment is its own span and
        // lineBreak() runs between them.
        const std::size_t end = lineEnd(p + skip);
        for (std::size_t i = p + skip; i + 1 < end; ++i)
            if (t[i] == '*' && t[i + 1] == '/') {
                m_bits &= ~kBlockComment;
                emit(i + 2, Token::Comment);
                return;
            }
        // Nothing is emitted when p already stands on the break.
        if (end > p)
            emit(end, Token::Comment);
        // The break is handled here while the flag is still set, so the context is not reset.
        if (p < n)
            lineBreak();
    }

    // --- quoted text ----------------------------------------------------------

    // Double-byte text written without quotes: a message at a statement's
    // beginning or a menu item's text.
    std::size_t unquotedEnd(std::size_t i) const
    {
        // Stops at the first ASCII byte or invalid character, leaving it for the next step.
        while (i < n && t[i] >= 0x80) {
            bool valid;
            const std::size_t length = characterAt(i, valid);
            if (!valid)
                break;
            i += length;
        }
        return i;
    }

    // An invalid byte (or its stand-in) as a span of its own.
    bool invalidAt()
    {
        bool valid;
        const std::size_t length = characterAt(p, valid);
        if (valid)
            return false;
        emit(p + length, Token::Invalid);
        return true;
    }

    // --- statements -------------------------------------------------------------

    // The span ends with the ":" right after a jump's name, which closes it.
    void jumpWithColon(std::size_t end, Token token)
    {
        // "@top:" closes its statement with the ":". Without it, as in "\sub 1, 2:", what follows
        // is read as Arguments, and a line ending right after the name starts a statement again.
        if (end < n && t[end] == ':') {
            emit(end + 1, token);
            setContext(Statement);
        } else {
            emit(end, token);
            setContext(Arguments, true);
        }
    }

    void statement(unsigned char c)
    {
        const int context = this->context();
        // In menu text, quoted or double-byte text is the item's message and a "$" closes the
        // item.
        if (context == MenuText) {
            if (c == '\'') {
                emit(quotedEnd(p, '\''), Token::Message);
                return;
            }
            if (c >= 0x80 && !invalidAt()) {
                emit(unquotedEnd(p), Token::Message);
                return;
            }
            if (c == '$') {
                emit(p + 1, Token::MenuItem);
                setContext(Statement);
                return;
            }
            // Any other byte ends the item and is then read as a statement's first byte.
            setContext(Statement);   // the item was left unfinished
        }
        // After "else", a "{" opens a block in Statement context; anything else, such as "if", is
        // read as a statement.
        if (context == AfterElse) {
            setContext(Statement);
            if (c == '{') {
                emit(p + 1, Token::Operator);
                return;
            }
        }
        // Each statement-level token reaches statementStart, even a closing "}" or ">".
        m_sink.statementStart(p);
        // At the text's end next is 0, which matches none of the two-byte forms below.
        const unsigned char next = p + 1 < n ? t[p + 1] : 0;
        switch (c) {
        // "**name" defines a function; FunctionHead makes the names that follow it parameters, up
        // to the ":".
        case '*': {
            if (next == '*') {
                const std::size_t end = identifierEnd(p + 2);
                symbol(SymbolKind::FunctionDefinition, p + 2, end);
                emit(end, Token::FunctionDefinition);
                setContext(FunctionHead, true);
                return;
            }
            // A label's ":" is part of its definition's span, and the context stays Statement.
            const std::size_t end = labelEnd(p + 1);
            symbol(SymbolKind::LabelDefinition, p + 1, end);
            emit(end < n && t[end] == ':' ? end + 1 : end, Token::LabelDefinition);
            return;
        }
        case '@': {
            const std::size_t end = labelEnd(p + 1);
            symbol(SymbolKind::LabelJump, p + 1, end);
            jumpWithColon(end, Token::Jump);
            return;
        }
        case '\\': {
            const std::size_t end = labelEnd(p + 1);
            // Only an exact "\0" is a return: "\05" is a call to the label "05".
            if (end == p + 2 && next == '0') {
                jumpWithColon(end, Token::Return);
                return;
            }
            symbol(SymbolKind::LabelCall, p + 1, end);
            jumpWithColon(end, Token::Jump);
            return;
        }
        case '&':
        case '%':
            // "&#" jumps to a page and "%#" calls one; the symbol's name starts after "#". A "&"
            // or "%" in no such form ends up as a one-byte Operator.
            if (next == '#') {
                const std::size_t end = pageEnd(p + 2);
                symbol(c == '&' ? SymbolKind::PageJump : SymbolKind::PageCall, p + 2, end);
                jumpWithColon(end, Token::Jump);
                return;
            }
            if (c == '%' && next == '0') {
                jumpWithColon(p + 2, Token::Return);
                return;
            }
            break;
        case '~':
            // "~~" and "~0" set Arguments without kAfterOperand, so a line ending right after them
            // goes on into the next line's values.
            if (next == '~') {
                emit(p + 2, Token::Operator);
                setContext(Arguments);
                return;
            }
            if (next == '0') {
                emit(p + 2, Token::Return);
                setContext(Arguments);
                return;
            }
            {
                // The catalogue is asked for the word with its "~": a known word gives a
                // CommandWord whose span starts at the "~", an unknown one a FunctionCall named
                // without it.
                const std::size_t end = identifierEnd(p + 1);
                const int number = catalogue::numberOfWord(
                    std::string_view(reinterpret_cast<const char *>(t + p), end - p));
                if (number) {
                    symbol(SymbolKind::CommandWord, p, end, number);
                    emit(end, Token::Command);
                } else {
                    symbol(SymbolKind::FunctionCall, p + 1, end);
                    emit(end, Token::Jump);
                }
                setContext(Arguments, true);
                return;
            }
        case '!':
            emit(p + 1, Token::Operator);
            setContext(Assignment);
            return;
        case '{':
            emit(p + 1, Token::Operator);
            setContext(Condition);
            return;
        case '<':
            // "<@" opens a loop as one two-byte operator.
            emit(next == '@' ? p + 2 : p + 1, Token::Operator);
            setContext(Loop);
            return;
        // Closers are plain operators here and keep the Statement context.
        case '}':
        case '>':
        case ']':
            emit(p + 1, Token::Operator);
            return;
        case '$': {
            const std::size_t end = labelEnd(p + 1);
            symbol(SymbolKind::MenuJump, p + 1, end);
            // The menu's text is read after the label only when a closing "$" follows it; "$label"
            // alone leaves the context at Statement.
            if (end < n && t[end] == '$') {
                emit(end + 1, Token::MenuItem);
                setContext(MenuText);
            } else {
                emit(end, Token::MenuItem);
            }
            return;
        }
        case '\'':
            emit(quotedEnd(p, '\''), Token::Message);
            return;
        case '"':
            emit(quotedEnd(p, '"'), Token::String);
            return;
        default:
            break;
        }
        // For bytes no case took: upper case begins a catalogue mnemonic, lower case or "_" a
        // word, a digit a number and a high byte a message; any other byte is a one-byte Operator.
        if (isUpper(c)) {
            commandWord();
            return;
        }
        if (isLower(c) || c == '_') {
            namedWord();
            return;
        }
        if (isDigit(c)) {
            number();
            return;
        }
        if (c >= 0x80) {
            if (!invalidAt())
                emit(unquotedEnd(p), Token::Message);
            return;
        }
        emit(p + 1, Token::Operator);
    }

    // An upper-case command word, read as the compiler reads it: the longest
    // mnemonic it starts with.
    void commandWord()
    {
        // If the catalogue knew "AB" and the text read "ABC", only "AB" would be the command, and
        // "C" would be read next as a value.
        const catalogue::Match match = catalogue::longestAt(t + p, n - p);
        if (match.length == 0) {
            // Without a match, the whole run of letters and digits is one unknown command numbered
            // 0.
            const std::size_t end = nameEnd(p, [](unsigned char c) { return isLetter(c) || isDigit(c); });
            symbol(SymbolKind::CommandWord, p, end);
            emit(end, Token::UnknownCommand);
            setContext(Arguments, true);
            return;
        }
        const std::size_t end = p + match.length;
        symbol(SymbolKind::CommandWord, p, end, match.commandNumber);
        emit(end, Token::Command);
        // "A" and "R" stand alone.
        if (match.length == 1 && (t[end - 1] == 'A' || t[end - 1] == 'R'))
            setContext(Statement);
        else
            setContext(Arguments, true);
    }

    // A word in small letters: a keyword, or a named command as a whole word.
    void namedWord()
    {
        // Unlike identifiers, words stop at ".".
        const std::size_t end = nameEnd(p, [](unsigned char c) { return isLetter(c) || isDigit(c); });
        const std::string_view word(reinterpret_cast<const char *>(t + p), end - p);
        if (word == "const") {
            emit(end, Token::Keyword);
            setContext(ConstType);
            return;
        }
        if (word == "if") {
            // "if" leaves the context at Statement, so the "{" after it opens the Condition.
            emit(end, Token::Keyword);
            return;
        }
        if (word == "else") {
            emit(end, Token::Keyword);
            setContext(AfterElse);
            return;
        }
        // A word the catalogue does not know is still reported as a CommandWord, with number 0,
        // but its span is UnknownCommand.
        const int number = catalogue::numberOfWord(word);
        symbol(SymbolKind::CommandWord, p, end, number);
        emit(end, number ? Token::Command : Token::UnknownCommand);
        setContext(Arguments, true);
    }

    void number()
    {
        std::size_t end = p + 1;
        // "0x1F" spans four bytes. "0x" needs a hex digit after it, so in "0xg" only "0" is the
        // number. There are no signs or decimal points: "1.5" is read as "1", an operator and "5".
        if (t[p] == '0' && end + 1 < n && (t[end] == 'x' || t[end] == 'X') && isHex(t[end + 1])) {
            end += 2;
            while (end < n && isHex(t[end]))
                ++end;
        } else {
            while (end < n && isDigit(t[end]))
                ++end;
        }
        emit(end, Token::Number);
    }

    // --- expressions ------------------------------------------------------------

    void expression(unsigned char c)
    {
        // Operands set kAfterOperand and operators clear it, which decides at a line's end whether
        // the values go on (see lineBreak()).
        const int context = this->context();
        if (isDigit(c)) {
            number();
            setAfterOperand(true);
            return;
        }
        if (isLetter(c) || c >= 0x80) {
            // An invalid high byte gets a span of its own, and the walk goes on in the same
            // context.
            if (c >= 0x80 && invalidAt())
                return;
            name();
            return;
        }
        switch (c) {
        case '"':
            emit(quotedEnd(p, '"'), Token::String);
            setAfterOperand(true);
            return;
        case '\'':
            // A message ends its statement, ":" or not.
            emit(quotedEnd(p, '\''), Token::Message);
            setContext(Statement);
            return;
        case ':':
            emit(p + 1, Token::Operator);
            // Inside "!…!" a ":" separates assignments, as in "!a=1:b=2!"; elsewhere it ends the
            // statement.
            if (context == Assignment)
                setAfterOperand(false);
            else
                setContext(Statement);
            return;
        case '!':
            emit(p + 1, Token::Operator);
            // "!" closes an assignment; elsewhere it is an operator that wants an operand after
            // it.
            if (context == Assignment)
                setContext(Statement);
            else
                setAfterOperand(false);
            return;
        case ')':
        case ']':
            emit(p + 1, Token::Operator);
            setAfterOperand(true);
            return;
        // "}" ends the condition or block and returns to Statement.
        case '}':
            emit(p + 1, Token::Operator);
            setContext(Statement);
            return;
        case ',':
            emit(p + 1, Token::Operator);
            setAfterOperand(false);
            // In "C1 = 1, C2 = 2:" the "," clears kConstValue so that "C2" is a definition, and
            // "=" sets it so that names in a value are variables.
            if (context == Constants)
                m_bits &= ~kConstValue;
            return;
        case '=':
            emit(p + 1, Token::Operator);
            setAfterOperand(false);
            if (context == Constants)
                m_bits |= kConstValue;
            return;
        // Any other byte, such as "(" or "+", wants an operand after it, so a line ending on one
        // continues on the next line.
        default:
            emit(p + 1, Token::Operator);
            setAfterOperand(false);
            return;
        }
    }

    void name()
    {
        const std::size_t end = identifierEnd(p);
        const int context = this->context();
        // The word after "const" is spanned as a keyword and not reported; the names after it are
        // read in Constants context.
        if (context == ConstType) {
            emit(end, Token::Keyword);
            setContext(Constants);
            return;
        }
        // In FunctionHead every name is a parameter, and in Constants a name before "=" is a
        // definition; every other name is a variable.
        SymbolKind kind = SymbolKind::Variable;
        if (context == FunctionHead)
            kind = SymbolKind::FunctionParameter;
        else if (context == Constants && !(m_bits & kConstValue))
            kind = SymbolKind::ConstantDefinition;
        symbol(kind, p, end);
        emit(end, Token::Variable);
        // setAfterOperand() keeps kConstValue, which setContext() would clear.
        setAfterOperand(true);
    }

    // t and n view the caller's text, which must outlive the walker; p is the offset of the first
    // byte not yet spanned.
    const unsigned char *t;
    std::size_t n;
    std::size_t p = 0;
    int m_bits;
    bool m_utf8;
    Sink &m_sink;
    // m_line counts the breaks passed, and m_lineStart is the offset where the current line
    // begins.
    int m_line = 0;
    std::size_t m_lineStart = 0;
};

} // namespace scenario::walk
