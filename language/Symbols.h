#pragma once

#include "Scanner.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The names a text defines and uses, for the outline, navigation and checks.
namespace scenario {

struct Symbol
{
    SymbolKind kind;
    // The name's bytes in the text's encoding, without its sign ("*", "@",
    // "~", "&#" …): a label, function, variable or command word, or a page's
    // file name as written ("x.adv").
    std::string name;
    std::size_t offset = 0;   // of the name, in bytes from the start of the text
    std::size_t length = 0;   // of the name, in bytes
    int line = 0;             // from 0
    int column = 0;           // in bytes from the line's start, from 0
    // For command words: the catalogue's number (1 to 349) of the command,
    // 0 when the catalogue does not know the word. The scanner decides this.
    int commandNumber = 0;
};

// Every symbol of a whole text, in the order of the text.
std::vector<Symbol> symbols(std::string_view text, Encoding encoding = Encoding::ShiftJis);

// The same, handed out one by one without copying names: name points into
// the text. For the callers that keep only some of them.
class SymbolSink
{
public:
    virtual ~SymbolSink() = default;
    virtual void symbol(SymbolKind kind, std::string_view name, std::size_t offset, int line, int column,
                        int commandNumber) = 0;
};
void scanSymbols(std::string_view text, Encoding encoding, SymbolSink &sink);
// The same over a text that begins in state from (lines then count from the
// text's start); returns the state at its end, so that a text can be walked
// in pieces cut at line starts.
ScanState scanSymbols(std::string_view text, const ScanState &from, Encoding encoding, SymbolSink &sink);

} // namespace scenario
