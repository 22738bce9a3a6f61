#pragma once

#include "Scanner.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What is being typed at a place of the text, and the catalogue's words that
// could complete it.
namespace scenario {

enum class Typing : std::uint8_t {
    Nothing,        // in a comment, string, message, or nothing to offer
    CommandWord,    // a word at a statement's beginning
    FunctionName,   // after "~"
    LabelName,      // after "@" or "\" or inside a menu item's "$…$"
    PageName,       // after "&#" or "%#"
    Argument,       // inside a command's (or function call's) arguments
    Expression,     // a variable in an assignment, condition or loop head
};

struct CompletionContext
{
    Typing typing = Typing::Nothing;
    // The word typed so far: from wordStart to the offset asked about (bytes
    // of the text's encoding). Empty right after the sign.
    std::size_t wordStart = 0;
    std::string typed;
    // For LabelName: which sign stands before it ('@', '\\' or '$').
    char sign = 0;
    // For Argument: the command word ("CF", "~FS", "~myFunction"), its
    // catalogue number (0 when the catalogue does not know it, as for a
    // function of the project), and which argument the offset lies in, from 0,
    // counted by the commas outside parentheses, brackets and strings.
    std::string command;
    int commandNumber = 0;
    int argumentIndex = 0;
    // For Argument and Expression: the variable being typed, from
    // variableStart to the offset; empty when the offset ends none.
    std::size_t variableStart = 0;
    std::string variable;
};

// What is typed at offset in text, which begins in state from (best at a
// statement's beginning: the start of a text, or a line whose state
// atStatementStart()).
CompletionContext completionAt(std::string_view text, std::size_t offset, const ScanState &from,
                               Encoding encoding);

// The catalogue's command numbers whose mnemonic starts with prefix (case
// matters), in the catalogue's order, each mnemonic once.
std::vector<int> commandsStartingWith(std::string_view prefix);

// A catalogue mnemonic as typed in a source: without the separator the
// catalogue carries ("B1," → "B1", "TOC:" → "TOC", "LL 0," → "LL 0").
std::string_view typedMnemonic(int commandNumber);

// The catalogue number of a command word as the scanner reads it at a
// statement's beginning ("CF", "grBlt", "~FS"), or 0.
int commandNumberOf(std::string_view word);

// What choosing a command in a completion list writes, as the insertion
// dialog writes it: the mnemonic ("B1,", "TOC:", "A" for "A:"), with the
// blank after it where the values typed next would run into it ("CF ",
// "~FS ").
std::string insertionText(int commandNumber);

} // namespace scenario
