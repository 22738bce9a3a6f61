/*
 * Turns every page of a scenario archive back into source text for its project. ProjectReader
 * first checks each page's header to find where its body starts. It then runs PageDecoder on each
 * body, again and again, until every label and function target falls at the start of a statement.
 * Next it works out which variables each function takes as parameters and folds the assignments
 * before each call into that call's argument list. Last it gives names to the variables, labels
 * and functions and hands each page to SourceWriter.
 */
#include "Decompiler.h"

#include "PageDecoder.h"
#include "SourceWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace sdecompiler {

namespace {

// Reads four bytes at `at` as a little-endian value, so the bytes 10 00 00 00 give 16; the caller
// must make sure that `at + 4` does not pass the end.
uint32_t u32At(std::string_view b, std::size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}

// The header the compiler writes for the page's own name and index: its
// length, or 0 when the page's header is not that.
struct Header
{
    uint32_t length = 0;
    std::string name;
};

// The header's length must be 18 bytes plus the name, rounded up to a multiple of 16. The fields
// at offsets 4, 8 and 12 must hold that length, the page size and the page's own index. The
// padding must be all zero bytes, and the name must not be empty.
Header headerOf(std::string_view page, uint32_t index)
{
    Version version;
    if (page.size() < 18 || !versionOfMagic(page, version))
        return {};
    const uint32_t nameLength = uint32_t(static_cast<unsigned char>(page[16]) | static_cast<unsigned char>(page[17]) << 8);
    // Example: a 5-byte name gives (18 + 5 + 15) / 16 * 16 = 32.
    const uint32_t length = (18 + nameLength + 15) / 16 * 16;
    if (u32At(page, 4) != length || length > page.size() || u32At(page, 8) != page.size() || u32At(page, 12) != index
        || nameLength == 0)
        return {};
    for (std::size_t i = 18 + nameLength; i < length; ++i)
        if (page[i] != '\0')
            return {};
    return {length, std::string(page.substr(18, nameLength))};
}

// Zero-padded upper-case hex, so hex(0x1A, 4) gives "001A".
std::string hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Unique among `taken`: the name, or the name with a number after it.
std::string unique(const std::string &name, std::set<std::string> &taken)
{
    // Tries `name`, then `name_2`, `name_3` and so on until one is free, and then marks it taken;
    // with "L_0010" already taken, the result is "L_0010_2".
    std::string candidate = name;
    for (int n = 2; taken.count(candidate); ++n)
        candidate = name + "_" + std::to_string(n);
    taken.insert(candidate);
    return candidate;
}

class ProjectReader
{
public:
    // A page whose header check fails gets a header length of 0, so its whole content, header
    // bytes included, is decoded as body.
    ProjectReader(const std::vector<std::string> &pages, Version version, const Symbols &symbols)
        : m_pages(pages), m_version(version), m_symbols(symbols)
    {
        for (uint32_t i = 0; i < pages.size(); ++i) {
            m_headers.push_back(headerOf(pages[i], i));
            // A page whose header is not the compiler's is kept whole as data.
            m_bounds.push_back({m_headers[i].length, uint32_t(pages[i].size())});
        }
    }

    // The order matters: findParameters needs settled decoding and named places, variablePrelude
    // needs the variable names from nameEverything, and only page 0 gets the prelude.
    Decompiled run()
    {
        decodeUntilSettled();
        findParameters();
        nameEverything();
        Decompiled out;
        const std::string prelude = variablePrelude();
        for (uint32_t i = 0; i < m_pages.size(); ++i) {
            std::string text = writeSource(m_decoded[i], m_pages[i], i, m_names, i == 0 ? prelude : std::string());
            out.sources.push_back({m_headers[i].name, std::move(text)});
            noteData(i, out.notes);
        }
        return out;
    }

private:
    // Each page read with the boundaries that labels and functions need,
    // again until no page names a place inside another statement.
    void decodeUntilSettled()
    {
        // Seeds each page's boundaries with the symbol functions whose addresses lie inside the
        // body, so that a statement is never read across a named function entry.
        m_boundaries.assign(m_pages.size(), {});
        for (const SymbolName &f : m_symbols.functions)
            if (f.page < m_pages.size() && f.address >= m_bounds[f.page].headerLength && f.address <= m_bounds[f.page].size)
                m_boundaries[f.page].insert(f.address);
        m_decoded.assign(m_pages.size(), {});
        std::set<uint32_t> dirty;
        for (uint32_t i = 0; i < m_pages.size(); ++i)
            dirty.insert(i);
        // Decoding one page can change the labels and function targets it names on other pages, so
        // `needed` is rebuilt from every page on each pass. Boundaries only grow, and the decoder
        // limits the addresses it names to each page's range, so the loop ends.
        while (!dirty.empty()) {
            for (const uint32_t i : dirty)
                m_decoded[i] = decodePage(m_pages[i], m_bounds[i].headerLength, m_version, m_bounds, m_boundaries[i]);
            dirty.clear();
            std::vector<std::set<uint32_t>> needed(m_pages.size());
            for (uint32_t i = 0; i < m_pages.size(); ++i) {
                needed[i].insert(m_decoded[i].labels.begin(), m_decoded[i].labels.end());
                for (const auto &[page, address] : m_decoded[i].functions)
                    needed[page].insert(address);
            }
            for (uint32_t i = 0; i < m_pages.size(); ++i) {
                // The page end counts as a statement start, because labels may name the address
                // just past the last byte.
                std::set<uint32_t> starts{m_bounds[i].size};
                for (const Item &item : m_decoded[i].items)
                    starts.insert(item.address);
                // An address that is needed but falls inside a statement becomes a new boundary,
                // and its page is decoded again on the next pass.
                for (const uint32_t address : needed[i])
                    if (!starts.count(address) && m_boundaries[i].insert(address).second)
                        dirty.insert(i);
            }
        }
    }

    // The addresses of each page that a label or function names: no
    // statement may begin before them and end after them.
    std::vector<std::set<uint32_t>> namedPlaces() const
    {
        std::vector<std::set<uint32_t>> places(m_pages.size());
        for (uint32_t i = 0; i < m_pages.size(); ++i) {
            places[i].insert(m_boundaries[i].begin(), m_boundaries[i].end());
            places[i].insert(m_decoded[i].labels.begin(), m_decoded[i].labels.end());
            for (const auto &[page, address] : m_decoded[i].functions)
                places[page].insert(address);
        }
        return places;
    }

    // The plain assignments just before a call, the nearest last: those the
    // call may take as its arguments.
    static std::vector<std::size_t> assignmentsBefore(const std::vector<Item> &items, std::size_t call,
                                                      const std::set<uint32_t> &named)
    {
        std::vector<std::size_t> before;
        std::set<int> variables;
        // Walks back from the call through directly adjacent plain assignments, nearest first. It
        // stops at a named place, because a jump could land between the assignment and the call.
        // It also stops at any gap, at an array or compound assignment, and at the second
        // assignment to the same variable.
        for (std::size_t at = call; at > 0 && !named.count(items[at].address); --at) {
            const Item &item = items[at - 1];
            if (item.shape != Shape::Line || item.assigns < 0 || item.address + item.size != items[at].address
                || !variables.insert(item.assigns).second)
                break;
            before.push_back(at - 1);
        }
        return before;
    }

    // A function's parameters are the variables that every call to it
    // assigns last before it: the calls then pass them as arguments, which
    // the compiler writes as those same assignments.
    void findParameters()
    {
        // Places named by boundaries, labels and function targets stop both the search for
        // arguments and the merging of else-if.
        const std::vector<std::set<uint32_t>> named = namedPlaces();
        std::map<std::pair<uint32_t, uint32_t>, std::vector<int>> parameters;  // nearest last, reversed
        for (uint32_t page = 0; page < m_pages.size(); ++page) {
            const std::vector<Item> &items = m_decoded[page].items;
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!items[i].calls)
                    continue;
                std::vector<int> assigned;
                for (const std::size_t at : assignmentsBefore(items, i, named[page]))
                    assigned.push_back(items[at].assigns);
                // Each callee keeps the longest nearest-first run that all its calls share. For
                // example, calls assigning [b, a] and [b, c] leave just [b].
                const auto [found, first] = parameters.emplace(items[i].callee, assigned);
                if (!first) {
                    std::size_t common = 0;
                    while (common < found->second.size() && common < assigned.size()
                           && found->second[common] == assigned[common])
                        ++common;
                    found->second.resize(common);
                }
            }
        }
        // Functions named otherwise (by a command's argument) take none.
        for (const DecodedPage &d : m_decoded)
            for (const auto &function : d.functions)
                if (!parameters.count(function))
                    parameters[function] = {};
        for (auto &[function, variables] : parameters) {
            if (variables.empty())
                continue;
            // The runs are stored nearest-first; reversing them gives the farthest assignment
            // first, which is the first parameter.
            std::reverse(variables.begin(), variables.end());
            m_names.parameters[function] = variables;
        }
        // passArguments has to run before joinElseIf on each page, because the else-if merging
        // uses positions after the assignments have been folded into calls.
        for (uint32_t page = 0; page < m_pages.size(); ++page) {
            passArguments(m_decoded[page].items);
            joinElseIf(m_decoded[page].items, named[page]);
        }
    }

    // "} else { {c: … } }" written "} else if {c: … }", as authors write it
    // (the same bytes), where no label names the inner condition's place.
    static void joinElseIf(std::vector<Item> &items, const std::set<uint32_t> &named)
    {
        // Example: items "} else {", "{c:", …, "}", "}" (the last with size 0) become "} else if
        // {c:", …, "}". The inner opening and the outer zero-size close are dropped; no bytes are
        // lost, because the outer close holds none.
        std::vector<bool> dropped(items.size(), false);
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            Item &middle = items[i];
            const Item &inner = items[i + 1];
            // Only a conditional counts as the inner block; the test on '{' leaves out "<@" loops,
            // "<" for loops and "$" menus.
            if (middle.shape != Shape::Middle || inner.shape != Shape::Open || inner.text[0] != '{'
                || inner.address != middle.address + middle.size || named.count(inner.address))
                continue;
            std::size_t end = i + 2;
            // After the loop, `end` is one past the inner block's matching close, so it must be
            // the outer else's close. That means the inner conditional is the whole else part.
            for (int depth = 1; end < items.size() && depth > 0; ++end)
                depth += items[end].shape == Shape::Open ? 1 : items[end].shape == Shape::Close ? -1 : 0;
            if (end >= items.size() || items[end].shape != Shape::Close || items[end].size != 0)
                continue;
            middle.text = "} else if " + inner.text;
            dropped[i + 1] = dropped[end] = true;
        }
        std::vector<Item> kept;
        kept.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!dropped[i])
                kept.push_back(std::move(items[i]));
        items = std::move(kept);
    }

    // Relies on each call to a function with N parameters having at least N adjacent plain
    // assignments directly before it, which the shared run from findParameters ensures. Those N
    // items are taken from `out`, and the call item is widened back to the first of them.
    void passArguments(std::vector<Item> &items) const
    {
        std::vector<Item> out;
        out.reserve(items.size());
        for (Item &item : items) {
            const auto found = item.calls ? m_names.parameters.find(item.callee) : m_names.parameters.end();
            if (found == m_names.parameters.end()) {
                out.push_back(std::move(item));
                continue;
            }
            const std::size_t count = found->second.size();
            std::string arguments;
            for (std::size_t k = out.size() - count; k < out.size(); ++k)
                arguments += (arguments.empty() ? " " : ", ") + std::string(out[k].value());
            item.size += item.address - out[out.size() - count].address;
            item.address = out[out.size() - count].address;
            // Inserts the arguments before the call's closing ':', so "~F:" with two parameters
            // becomes "~F a, b:".
            item.text.insert(item.text.size() - 1, arguments);
            out.resize(out.size() - count);
            out.push_back(std::move(item));
        }
        items = std::move(out);
    }

    void nameEverything()
    {
        // Functions: those called and those the symbols name.
        std::set<std::pair<uint32_t, uint32_t>> functions;
        for (const DecodedPage &d : m_decoded)
            functions.insert(d.functions.begin(), d.functions.end());
        std::map<std::pair<uint32_t, uint32_t>, std::string> known;
        std::vector<std::map<uint32_t, std::string>> knownLabels(m_pages.size());
        for (const SymbolName &f : m_symbols.functions) {
            if (f.page >= m_pages.size())
                continue;
            // Local symbols name labels only. A global symbol names a function only if its address
            // was made a boundary, so that a statement really starts there.
            if (f.local)
                knownLabels[f.page].emplace(f.address, f.name);
            else if (m_boundaries[f.page].count(f.address)) {
                known.emplace(std::pair{f.page, f.address}, f.name);
                functions.insert({f.page, f.address});
            }
        }
        std::set<std::string> takenFunctions;
        // Names from the symbols are reserved first, so the generated names steer clear of them.
        for (const auto &[place, name] : known)
            takenFunctions.insert(name);
        for (const auto &place : functions) {
            const auto found = known.find(place);
            // A generated name is the 1-based page number plus the 4-digit hex address; page index
            // 0 at 0x1A gives "F1_001A".
            m_names.functions[place] = found != known.end()
                                           ? found->second
                                           : unique("F" + std::to_string(place.first + 1) + "_" + hex(place.second, 4),
                                                    takenFunctions);
        }
        m_names.labels.resize(m_pages.size());
        for (uint32_t i = 0; i < m_pages.size(); ++i) {
            std::set<std::string> taken;
            for (const uint32_t address : m_decoded[i].labels) {
                const auto found = knownLabels[i].find(address);
                // On each page, a symbol name already given to one label is not used again; the
                // later label falls back to the generated "L_" name.
                if (found != knownLabels[i].end() && !taken.count(found->second)) {
                    m_names.labels[i][address] = found->second;
                    taken.insert(found->second);
                }
            }
            for (const uint32_t address : m_decoded[i].labels)
                if (!m_names.labels[i].count(address))
                    m_names.labels[i][address] = unique("L_" + hex(address, 4), taken);
        }
        // Variables: the symbols' names, else V and the number.
        int highest = -1;
        for (const DecodedPage &d : m_decoded)
            for (const Item &item : d.items)
                highest = std::max(highest, highestVariable(item.text));
        std::set<std::string> taken;
        // Names cover every number up to the highest variable mark found, even numbers that no
        // item uses.
        const std::size_t count = std::size_t(highest + 1);
        m_names.variables.assign(count, {});
        for (std::size_t n = 0; n < count && n < m_symbols.variables.size(); ++n)
            if (!m_symbols.variables[n].empty() && taken.insert(m_symbols.variables[n]).second)
                m_names.variables[n] = m_symbols.variables[n];
        for (std::size_t n = 0; n < count; ++n)
            if (m_names.variables[n].empty())
                m_names.variables[n] = unique("V" + std::to_string(10000 + n).substr(1), taken);
    }

    // Variable marks have the form mark-start, 'V', the number, mark-end; atoi stops at the end
    // mark. The result is -1 when the text has none.
    static int highestVariable(const std::string &text)
    {
        int highest = -1;
        for (std::size_t at = text.find(kMarkStart); at != std::string::npos; at = text.find(kMarkStart, at + 1))
            if (text[at + 1] == 'V')
                highest = std::max(highest, std::atoi(text.c_str() + at + 2));
        return highest;
    }

    // The compiler numbers variables in the order the sources first assign
    // them. Where that is not the archive's order, page 0 begins with
    // assignments in the archive's order that "pragma address" takes back
    // out of the page.
    std::string variablePrelude() const
    {
        std::vector<int> order;
        std::set<int> seen;
        for (const DecodedPage &d : m_decoded)
            for (const Item &item : d.items)
                if (item.createsVariable >= 0 && seen.insert(item.createsVariable).second)
                    order.push_back(item.createsVariable);
        // No prelude is needed only when first creation follows 0, 1, 2, … and covers every named
        // variable.
        bool inOrder = order.size() == m_names.variables.size();
        for (std::size_t i = 0; inOrder && i < order.size(); ++i)
            inOrder = order[i] == int(i);
        if (inOrder || m_pages.empty() || m_headers[0].length == 0)
            return {};
        // The prelude opens with a ';' line of code page 932 text. It then sets each variable to 0
        // in number order, eight to a line, with CR LF line ends; the last line may be shorter, so
        // 10 variables give lines of 8 and 2.
        std::string prelude = "; \x95\xcf\x90\x94\x82\xcd\x82\xb1\x82\xcc\x8f\x87\x82\xc9\x94\xd4\x8d\x86\x82\xaa"
                              "\x82\xc2\x82\xad (\x83\x79\x81\x5b\x83\x57\x82\xc9\x82\xcd\x89\xbd\x82\xe0"
                              "\x8e\x63\x82\xe7\x82\xc8\x82\xa2)\r\n";
        for (std::size_t n = 0; n < m_names.variables.size(); ++n)
            prelude += "!" + m_names.variables[n] + ":0!" + (n % 8 == 7 || n + 1 == m_names.variables.size() ? "\r\n" : " ");
        prelude += "pragma address " + std::to_string(m_headers[0].length) + ":\r\n";
        return prelude;
    }

    void noteData(uint32_t page, std::vector<std::string> &notes) const
    {
        // A page without the compiler's header gets only this note and no count of raw bytes.
        if (m_headers[page].length == 0) {
            notes.push_back("ページ " + std::to_string(page + 1) + " の見出しはコンパイラの書く形ではありません: ページ全体を数値データとして残しました (見出しは同じになりません)");
            return;
        }
        std::size_t count = 0;
        uint32_t first = 0;
        // Each Raw item covers exactly one byte, so the item count is the byte count; the address
        // reported is that of the first raw byte.
        for (const Item &item : m_decoded[page].items)
            if (item.shape == Shape::Raw && count++ == 0)
                first = item.address;
        if (count)
            notes.push_back("ページ " + std::to_string(page + 1) + ": アドレス 0x" + hex(first, 4) + " から " +
                            std::to_string(count) + " バイトは文として読めないため、数値データとして残しました");
    }

    const std::vector<std::string> &m_pages;
    Version m_version;
    const Symbols &m_symbols;
    std::vector<Header> m_headers;
    std::vector<PageBounds> m_bounds;
    std::vector<std::set<uint32_t>> m_boundaries;
    std::vector<DecodedPage> m_decoded;
    Names m_names;
};

} // namespace

// Only the first four bytes are compared; a shorter page gives a shorter view, which matches none
// of them. `version` is left as it was when the result is false.
bool versionOfMagic(std::string_view page, Version &version)
{
    const std::string_view magic = page.substr(0, 4);
    if (magic == "S350" || magic == "S351")
        version = Version::System35;
    else if (magic == "S360" || magic == "153S")
        version = Version::System36;
    else if (magic == "S380")
        version = Version::System38;
    else
        return false;
    return true;
}

Decompiled decompile(const std::vector<std::string> &pages, Version version, const Symbols &symbols)
{
    return ProjectReader(pages, version, symbols).run();
}

} // namespace sdecompiler
