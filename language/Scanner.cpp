/*
 * Adapts the shared walker to the public scanner: ScanState reads the walker's packed state bits,
 * and two small sinks turn the walker's callbacks into ScanSink calls or into one Token byte per
 * text byte. scan and scanTokens both start the walker from the given state and wrap its end state
 * as a ScanState.
 */
#include "Scanner.h"

#include "Walker.h"

namespace scenario {

bool ScanState::atStatementStart() const
{
    const int context = walk::contextOf(m_bits);
    // A block comment overrides the context bits, so a state inside one is never a statement
    // start.
    return !(m_bits & walk::kBlockComment) && (context == walk::Statement || context == walk::AfterElse);
}

bool ScanState::inBlockComment() const
{
    return (m_bits & walk::kBlockComment) != 0;
}

namespace {

struct ToSink : walk::NullSink
{
    ScanSink &sink;
    explicit ToSink(ScanSink &s) : sink(s) {}
    void span(std::size_t start, std::size_t length, Token token) { sink.span(start, length, token); }
    void lineStart(std::size_t offset, int bits) { sink.lineStart(offset, ScanState::fromInt(bits)); }
};

struct ToTokens : walk::NullSink
{
    Token *tokens;
    void span(std::size_t start, std::size_t length, Token token)
    {
        // Token is one byte wide, so each byte of the span gets the token's value; tokens needs
        // room for text.size() entries.
        std::memset(tokens + start, static_cast<int>(token), length);
    }
};

} // namespace

ScanState scan(std::string_view text, const ScanState &from, Encoding encoding, ScanSink &sink)
{
    ToSink to(sink);
    return ScanState::fromInt(walk::Walker<ToSink>(text, from.toInt(), encoding, to).run());
}

ScanState scanTokens(std::string_view text, const ScanState &from, Encoding encoding, Token *tokens)
{
    ToTokens to;
    to.tokens = tokens;
    return ScanState::fromInt(walk::Walker<ToTokens>(text, from.toInt(), encoding, to).run());
}

} // namespace scenario
