#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The names that a scenario archive's debug symbols (the "DSYM" file beside
// it) give: functions, the labels called with "\" and the variables, in code
// page 932 as a source writes them.
namespace sdecompiler {

struct SymbolName
{
    std::string name;
    uint32_t page = 0;     // from 0
    uint32_t address = 0;
    bool local = false;    // a label of that page
};

struct Symbols
{
    std::vector<SymbolName> functions;
    std::vector<std::string> variables;  // by number; "" where a name cannot be written
};

// The names of the file's bytes; empty when they are no debug symbols. A name
// that code page 932 cannot hold is left out.
Symbols readSymbols(std::string_view bytes);

} // namespace sdecompiler
