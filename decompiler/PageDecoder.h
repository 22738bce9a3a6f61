#pragma once

#include "Version.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One page of a scenario archive read back into statements of the language,
// each of which compiles to exactly the bytes it was read from. Bytes that no
// statement gives (or that a label or function must split) stay as number
// data, which compiles to the same bytes too.
namespace sdecompiler {

using scompiler::Version;

// Names are not known while a page is read: a statement's text holds marks
// in their place, which the source writer fills in.
//   \x01 L <address> \x02          a label of this page
//   \x01 F <page>,<address> \x02   a function (page from 0)
//   \x01 V <number> \x02           a variable
inline constexpr char kMarkStart = '\x01';
inline constexpr char kMarkEnd = '\x02';

enum class Shape {
    Line,    // one statement
    Open,    // opens a block: the statements after it are inside
    Middle,  // "} else {"
    Close,   // ends the innermost block
    Raw,     // one byte kept as data
};

struct Item
{
    uint32_t address = 0;
    uint32_t size = 0;
    Shape shape = Shape::Line;
    std::string text;
    int createsVariable = -1;  // the variable an assignment or a for loop sets first
    // A plain assignment "!V:e!" of a variable without index: the variable,
    // and e (text from valueAt to its last character), which a function call
    // after it may take as an argument.
    int assigns = -1;
    uint32_t valueAt = 0;
    std::string_view value() const { return std::string_view(text).substr(valueAt, text.size() - 1 - valueAt); }
    // A function call "~f:": the function's page (from 0) and address.
    bool calls = false;
    std::pair<uint32_t, uint32_t> callee;
};

// What the pages around a page are: how many there are and how long each is,
// so that a function's place can be checked.
struct PageBounds
{
    uint32_t headerLength = 0;
    uint32_t size = 0;
};

struct DecodedPage
{
    std::vector<Item> items;
    std::set<uint32_t> labels;      // addresses of this page that statements name
    std::set<std::pair<uint32_t, uint32_t>> functions;  // (page, address) named
};

// Reads the body of page (its bytes whole, header included) from
// headerLength. No statement spans an address of `boundaries`: each is where
// an item starts or the page's end.
DecodedPage decodePage(std::string_view page, uint32_t headerLength, Version version,
                       const std::vector<PageBounds> &pages, const std::set<uint32_t> &boundaries);

} // namespace sdecompiler
