/*
 * Builds the debugger's symbol file as one byte string: a 12-byte header followed by five tagged
 * sections holding the source entries, the source texts, each page's line-to-address table, the
 * function table and the variable names. Each section is gathered in a Section, which starts with
 * a four-byte tag and a length field that done() fills in at the end. Functions are sorted by page
 * and then address before they are written. The function list is taken by value, so the sort
 * leaves the caller's vector as it was.
 */
#include "DebugSymbols.h"

#include <algorithm>

namespace scompiler {

namespace {

class Section
{
public:
    // Exactly four bytes of the tag are copied. The zero written after them reserves the length
    // field that done() overwrites.
    explicit Section(const char *tag) : m_bytes(tag, 4) { put32(0); }
    void put32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes += char(v >> (8 * i));
    }
    void put16(uint16_t v)
    {
        m_bytes += char(v & 0xFF);
        m_bytes += char(v >> 8);
    }
    void put8(uint8_t v) { m_bytes += char(v); }
    void putText(const std::string &text)
    {
        m_bytes += text;
        m_bytes += '\0';
    }
    // The length counts the tag and the length field too: a section holding only one 32-bit count
    // is 12 bytes long. The bytes are moved out, so done() is called once per section.
    std::string done()
    {
        const auto size = uint32_t(m_bytes.size());
        for (int i = 0; i < 4; ++i)
            m_bytes[4 + std::size_t(i)] = char(size >> (8 * i));
        return std::move(m_bytes);
    }

private:
    std::string m_bytes;
};

} // namespace

std::string debugSymbols(const std::vector<SymbolsPage> &pages, std::vector<SymbolsFunction> functions,
                         const std::vector<std::string> &variables)
{
    Section sources("SRCS"), texts("SCNT"), lines("LINE"), table("FUNC"), names("VARI");
    sources.put32(uint32_t(pages.size()));
    texts.put32(uint32_t(pages.size()));
    lines.put32(uint32_t(pages.size()));
    for (const SymbolsPage &page : pages) {
        sources.putText(page.entry);
        texts.putText(page.text);
        lines.put32(uint32_t(page.lines.size()));
        for (const auto &[line, address] : page.lines) {
            lines.put32(line);
            lines.put32(address);
        }
    }
    // The sort is stable, so functions with the same page and address keep their given order.
    std::stable_sort(functions.begin(), functions.end(), [](const SymbolsFunction &a, const SymbolsFunction &b) {
        return a.page != b.page ? a.page < b.page : a.address < b.address;
    });
    table.put32(uint32_t(functions.size()));
    for (const SymbolsFunction &f : functions) {
        table.putText(f.name);
        table.put16(f.page);
        table.put32(f.address);
        table.put8(f.local ? 1 : 0);
    }
    names.put32(uint32_t(variables.size()));
    for (const std::string &name : variables)
        names.putText(name);

    std::string file("DSYM\0\0\0\0\5\0\0\0", 12);
    // The sections follow the header in this fixed order.
    for (Section *s : {&sources, &texts, &lines, &table, &names})
        file += s->done();
    return file;
}

} // namespace scompiler
