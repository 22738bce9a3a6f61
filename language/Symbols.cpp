/*
 * Runs the shared walker for its symbol callbacks only and hands each name on to a SymbolSink as a
 * view into the scanned text. Collect is the sink behind symbols(), copying each name into a
 * Symbol; scanSymbols without a state starts at the beginning of a text.
 */
#include "Symbols.h"

#include "Walker.h"

namespace scenario {

namespace {

struct ToSymbolSink : walk::NullSink
{
    std::string_view text;
    SymbolSink *sink;
    void symbol(SymbolKind kind, std::size_t start, std::size_t length, int line, int column, int command)
    {
        // The name is a view into text, valid only while the caller's text lives.
        sink->symbol(kind, text.substr(start, length), start, line, column, command);
    }
};

struct Collect : SymbolSink
{
    std::vector<Symbol> found;
    void symbol(SymbolKind kind, std::string_view name, std::size_t offset, int line, int column,
                int commandNumber) override
    {
        // Collect copies the name, and its length is stored in bytes of the text's encoding.
        found.push_back({kind, std::string(name), offset, name.size(), line, column, commandNumber});
    }
};

} // namespace

void scanSymbols(std::string_view text, Encoding encoding, SymbolSink &sink)
{
    scanSymbols(text, ScanState(), encoding, sink);
}

ScanState scanSymbols(std::string_view text, const ScanState &from, Encoding encoding, SymbolSink &sink)
{
    ToSymbolSink to;
    to.text = text;
    to.sink = &sink;
    return ScanState::fromInt(walk::Walker<ToSymbolSink>(text, from.toInt(), encoding, to).run());
}

std::vector<Symbol> symbols(std::string_view text, Encoding encoding)
{
    Collect collect;
    scanSymbols(text, encoding, collect);
    return std::move(collect.found);
}

} // namespace scenario
