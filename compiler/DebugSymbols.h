#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The debug symbols of a scenario archive as the open engine's debugger
// reads them: the sources and their texts, each page's lines by address, the
// functions (and the labels called with "\") and the variables' names.
// Integers little-endian, texts UTF-8 ending in a zero byte.
namespace scompiler {

struct SymbolsPage
{
    std::string entry;   // as the compiler header lists it, UTF-8
    std::string text;    // the source, UTF-8, with a final line break added
    std::vector<std::pair<uint32_t, uint32_t>> lines;   // line, address
};

struct SymbolsFunction
{
    std::string name;    // UTF-8
    uint16_t page;       // from 0
    uint32_t address;
    bool local;          // a label called with "\"
};

std::string debugSymbols(const std::vector<SymbolsPage> &pages, std::vector<SymbolsFunction> functions,
                         const std::vector<std::string> &variables);

} // namespace scompiler
