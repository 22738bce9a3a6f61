#include "Compiler.h"

#include "DebugSymbols.h"
#include "Messages.h"
#include "PageCompiler.h"
#include "Sjis.h"

#include <algorithm>

namespace scompiler {

namespace {

void tellInvalidCharacters(Project &project)
{
    for (std::size_t page = 0; page < project.sources.size(); ++page) {
        const std::string &text = project.sources[page].text;
        const std::size_t bad = sjis::firstInvalid(text);
        if (bad == std::string::npos)
            continue;
        const std::size_t lineStart = text.rfind('\n', bad == 0 ? 0 : bad - 1);
        const std::size_t from = lineStart == std::string::npos || (bad == 0) ? 0 : lineStart + 1;
        const int line = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(bad), '\n')) + 1;
        project.tell({page, line, int(bad - from) + 1, messages::kInvalidCharacter}, 0);
    }
}

void placeFunctions(Project &project, std::vector<std::string> &pages)
{
    for (const FunctionUse &use : project.functionUses) {
        const auto found = project.functions.find(use.name);
        if (found == project.functions.end() || !found->second.placed)
            continue;
        std::string &page = pages[use.page];
        const auto where = uint16_t(found->second.page + 1);
        page[use.offset] = char(where & 0xFF);
        page[use.offset + 1] = char(where >> 8);
        for (int i = 0; i < 4; ++i)
            page[use.offset + 2 + std::size_t(i)] = char(found->second.address >> (8 * i));
    }
}

// The names as a table of the open compiler holds them: slots found by the
// FNV-1a hash of the UTF-8 name, the next free slot on a collision, and a
// table of 16 slots doubled (its names entered again slot by slot) whenever
// it is more than three quarters full. Its slots' order is the order in
// which the debug symbols list functions at one place.
std::vector<std::string> inTableOrder(const std::vector<std::string> &definitionOrder)
{
    const auto hash = [](const std::string &name) {
        uint32_t h = 2166136261u;
        for (const char c : sjis::toUtf8(name))
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    };
    std::vector<const std::string *> slots(16, nullptr);
    const auto enter = [&hash](std::vector<const std::string *> &table, const std::string *name) {
        std::size_t i = hash(*name) % table.size();
        while (table[i])
            i = (i + 1) % table.size();
        table[i] = name;
    };
    std::size_t count = 0;
    for (const std::string &name : definitionOrder) {
        enter(slots, &name);
        if (++count * 4 <= slots.size() * 3)
            continue;
        std::vector<const std::string *> larger(slots.size() * 2, nullptr);
        for (const std::string *entered : slots)
            if (entered)
                enter(larger, entered);
        slots = std::move(larger);
    }
    std::vector<std::string> ordered;
    for (const std::string *name : slots)
        if (name)
            ordered.push_back(*name);
    return ordered;
}

std::vector<Diagnostic> inOrder(std::vector<Project::Told> told)
{
    // By page and line; on one line, what the first pass found (the form)
    // before what the second found (the names).
    std::stable_sort(told.begin(), told.end(), [](const Project::Told &a, const Project::Told &b) {
        if (a.diagnostic.page != b.diagnostic.page)
            return a.diagnostic.page < b.diagnostic.page;
        if (a.diagnostic.line != b.diagnostic.line)
            return a.diagnostic.line < b.diagnostic.line;
        return a.pass < b.pass;
    });
    std::vector<Diagnostic> diagnostics;
    diagnostics.reserve(told.size());
    for (Project::Told &t : told)
        diagnostics.push_back(std::move(t.diagnostic));
    return diagnostics;
}

} // namespace

Result compile(const std::vector<Source> &sources, Version version, bool withDebugSymbols)
{
    Project project(sources, version);
    tellInvalidCharacters(project);
    for (std::size_t page = 0; page < sources.size() && !project.tooManyErrors(); ++page)
        PageCompiler(project, page, 1).run();

    Result result;
    std::vector<SymbolsPage> symbolsPages;
    std::vector<SymbolsFunction> symbolsFunctions;
    for (std::size_t page = 0; page < sources.size() && !project.tooManyErrors(); ++page) {
        PageCompiler compiler(project, page, 2);
        compiler.run();
        result.pages.push_back(std::move(compiler.bytes()));
        if (!withDebugSymbols)
            continue;
        symbolsPages.push_back({sjis::toUtf8(sources[page].entry), sjis::toUtf8(sources[page].text) + '\n',
                                compiler.lineTable()});
        for (const auto &[name, address] : compiler.calledLabels())
            symbolsFunctions.push_back({sjis::toUtf8(name), uint16_t(page), address, true});
    }
    result.failed = project.errors > 0;
    result.diagnostics = inOrder(std::move(project.told));
    if (result.failed) {
        result.pages.clear();
        return result;
    }
    placeFunctions(project, result.pages);
    if (withDebugSymbols) {
        // Labels in the order of their first call, then the functions in the
        // order the open compiler keeps them; sorted by place keeping that
        // order where places are equal.
        for (const std::string &name : inTableOrder(project.functionOrder)) {
            const Function &f = project.functions.at(name);
            symbolsFunctions.push_back({sjis::toUtf8(name), uint16_t(f.page), f.address, false});
        }
        std::vector<std::string> variables;
        variables.reserve(project.variableNames.size());
        for (const std::string &name : project.variableNames)
            variables.push_back(sjis::toUtf8(name));
        result.debugSymbols = debugSymbols(symbolsPages, std::move(symbolsFunctions), variables);
    }
    return result;
}

} // namespace scompiler
