#pragma once

#include "Source.h"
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

struct Result
{
    std::vector<std::string> pages;       // one per source; empty when failed
    std::vector<Diagnostic> diagnostics;  // by page and line
    std::string debugSymbols;             // when asked for and not failed
    bool failed = false;
};


Result compile(const std::vector<Source> &sources, Version version, bool withDebugSymbols);

} // namespace scompiler
