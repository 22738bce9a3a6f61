#pragma once

#include <cstddef>
#include <string>

// What the compiler reads and what it says of it.
namespace scompiler {

struct Source
{
    std::string entry;   // as the compiler header lists it (code page 932)
    std::string text;    // the file's bytes
};

struct Diagnostic
{
    std::size_t page;    // index into the sources
    int line;            // from 1
    int column;          // from 1, in bytes of the line
    std::string message; // Japanese, UTF-8; a warning's starts with "警告: "
    bool warning = false;
    // A name the page uses that no page defines (a variable, function or
    // page): said of a page read alone, it may be defined elsewhere.
    bool needsProject = false;
};

// At most this many errors are told; compiling stops at the next one.
inline constexpr std::size_t kMaxErrors = 100;

} // namespace scompiler
