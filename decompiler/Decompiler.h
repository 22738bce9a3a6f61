#pragma once

#include "Symbols.h"
#include "Version.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The pages of a scenario archive read back into the sources of a project:
// compiled again (by vesk-compile, or the open compiler for these versions),
// they give every page byte for byte. Standard C++; texts code page 932,
// notes UTF-8.
namespace sdecompiler {

using scompiler::Version;

// The version a page's first four bytes name (S350, S351: 3.5; S360, 153S:
// 3.6; S380: 3.8); false for anything else.
bool versionOfMagic(std::string_view page, Version &version);

struct PageSource
{
    std::string storedName;  // the source name the page holds (code page 932), "" when its header is broken
    std::string text;        // the source
};

struct Decompiled
{
    std::vector<PageSource> sources;  // one a page, in order
    std::vector<std::string> notes;   // what the sources could not say as statements, in Japanese
};

// pages: each page's bytes, page 0 first.
Decompiled decompile(const std::vector<std::string> &pages, Version version, const Symbols &symbols);

} // namespace sdecompiler
