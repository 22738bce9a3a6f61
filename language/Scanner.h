#pragma once

#include "Kinds.h"

#include <cstddef>
#include <string_view>

// The scanner of the scenario language: one walk over the text, as the
// compiler reads it, that the colouring, the completion, the outline, the
// navigation and the checks all share. It steps over whole characters (a
// double-byte character whose second byte is "\" or "|" is one character),
// never stops on a half-typed line and takes up again at the next statement.
namespace scenario {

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
