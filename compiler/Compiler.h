#pragma once

#include "Version.h"

#include <cstddef>
#include <string>
#include <vector>

// The compiler of the scenario language: the sources of a project, in the
// order of their pages, compiled into the pages of a scenario archive, with
// every error of every page and, when asked, the debug symbols that the open
// engine's debugger reads. Standard C++; texts are code page 932 bytes as on
// disk, messages UTF-8.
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

struct Result
{
    std::vector<std::string> pages;       // one per source; empty when failed
    std::vector<Diagnostic> diagnostics;  // by page and line
    std::string debugSymbols;             // when asked for and not failed
    bool failed = false;
};

// At most this many errors are told; compiling stops at the next one.
inline constexpr std::size_t kMaxErrors = 100;

Result compile(const std::vector<Source> &sources, Version version, bool withDebugSymbols);

} // namespace scompiler
