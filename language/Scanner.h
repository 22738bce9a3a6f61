#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The scanner of the scenario language: one walk over the text, as the
// compiler reads it, that the colouring, the completion, the outline, the
// navigation and the checks all share. It steps over whole characters (a
// double-byte character whose second byte is "\" or "|" is one character),
// never stops on a half-typed line and takes up again at the next statement.
namespace scenario {

// How the bytes of a text form characters. Files on disk are code page 932;
// the editor's document holds the UTF-8 that the codec made of them, whose
// placeholders (U+10FE00 + byte) stand for bytes that were no character.
enum class Encoding : std::uint8_t { ShiftJis, Utf8 };

// What a stretch of text is, for colouring.
enum class Token : std::uint8_t {
    Blank,              // blanks, tabs, line breaks
    Comment,            // "; …", "// …", "/* … */"
    Command,            // a command word the catalogue knows: "CF", "grBlt", "~FS", "A"
    UnknownCommand,     // a word at a statement's beginning the catalogue does not know
    Variable,           // a name inside arguments and expressions: "X", "D01", "GAMEDIR"
    Number,             // "640", "0x10"
    String,             // "\"run.exe\"", with its quotes
    Message,            // "'こんにちは'", with its quotes; unquoted double-byte text too
    LabelDefinition,    // "*name:"
    FunctionDefinition, // "**name" (its parameters are variables)
    Jump,               // jumps and calls: "@l:", "\l:", "~f", "&#x.adv:", "%#x.adv:"
    Return,             // "\0:", "%0:", "~0"
    Keyword,            // "const" (and its type word), "if", "else"
    Operator,           // operators and punctuation: "+", ",", ":", "!", "{", "}", "<", ">", "]"
    MenuItem,           // "$label$" and the closing "$" of a menu item
    Invalid,            // a byte that is no character (or its placeholder)
    Count
};

// Where the scanner stands between two characters: enough to resume at a
// line start. Packs into an int, so that a text widget can keep one per line.
class ScanState
{
public:
    ScanState() = default;   // the start of a text

    bool atStatementStart() const;
    bool inBlockComment() const;

    int toInt() const { return m_bits; }
    static ScanState fromInt(int bits)
    {
        ScanState state;
        state.m_bits = bits;
        return state;
    }
    friend bool operator==(const ScanState &, const ScanState &) = default;

private:
    int m_bits = 0;
};

// What the scanner hands out as it walks. Offsets count bytes from the
// start of the text given to scan(). Every byte of the text lies in exactly
// one span, in order.
class ScanSink
{
public:
    virtual ~ScanSink() = default;
    virtual void span(std::size_t start, std::size_t length, Token token) = 0;
    // After each line break: where the next line starts and the state there.
    virtual void lineStart(std::size_t /*offset*/, const ScanState & /*state*/) {}
};

// Scans text that begins in the given state; returns the state at its end.
// Scanning a text in pieces cut at line starts, each begun in the state the
// previous one ended in, gives the same spans as scanning it whole.
ScanState scan(std::string_view text, const ScanState &from, Encoding encoding, ScanSink &sink);

// The same walk writing one token per byte into tokens (text.size() bytes),
// for colouring a slice at once.
ScanState scanTokens(std::string_view text, const ScanState &from, Encoding encoding, Token *tokens);

} // namespace scenario
