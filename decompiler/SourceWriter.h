#pragma once

#include "PageDecoder.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// A read page written as a source: one statement a line, blocks indented by
// a tab, labels and function definitions where the statements name them,
// bytes kept as data gathered into number data lines.
namespace sdecompiler {

struct Names
{
    std::vector<std::string> variables;                                     // by number
    std::map<std::pair<uint32_t, uint32_t>, std::string> functions;          // (page, address)
    std::map<std::pair<uint32_t, uint32_t>, std::vector<int>> parameters;    // their variables, where they have any
    std::vector<std::map<uint32_t, std::string>> labels;                     // by page, by address
};

// The statement texts' marks replaced by the names (of labels of `page`).
std::string withNames(const std::string &text, uint32_t page, const Names &names);

// The page's source in code page 932, lines ending in CR LF; `prelude`
// comes first.
std::string writeSource(const DecodedPage &decoded, std::string_view bytes, uint32_t page, const Names &names,
                        const std::string &prelude);

} // namespace sdecompiler
