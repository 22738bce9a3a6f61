#pragma once

#include "Source.h"
#include "Version.h"

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <unordered_map>
#include <vector>

// What the pages of a project share while they are compiled: the names
// defined anywhere (variables, constants, functions), the places that refer
// to functions, and the messages told so far.
namespace scompiler {

struct Function
{
    std::vector<std::string> parameters;
    std::size_t page = 0;          // where it is defined
    std::size_t definedAt = 0;     // the place of its name in that page's text
    uint32_t address = 0;          // set when the page is compiled
    bool placed = false;
};

// A function's page and address that a page awaits.
struct FunctionUse
{
    std::size_t page;
    std::size_t offset;            // into that page's bytes
    std::string name;
};

struct Project
{
    Project(const std::vector<Source> &s, Version v) : sources(s), version(v) {}

    const std::vector<Source> &sources;
    Version version;

    std::unordered_map<std::string, int> variables;
    std::vector<std::string> variableNames;
    struct Constant
    {
        uint32_t value;
        std::size_t page, place;
    };
    std::unordered_map<std::string, Constant> constants;
    std::unordered_map<std::string, Function> functions;
    std::vector<std::string> functionOrder;   // as defined
    std::vector<FunctionUse> functionUses;

    // Messages, each told once; errors stop the build.
    struct Told
    {
        Diagnostic diagnostic;
        int pass;
    };
    std::vector<Told> told;
    std::set<std::tuple<std::size_t, int, int, std::string>> toldOnce;
    std::size_t errors = 0;

    bool tooManyErrors() const { return errors >= kMaxErrors; }
    void tell(Diagnostic d, int pass);
};

} // namespace scompiler
