/*
 * Parses a debug-symbols file into function and variable names. The file starts with "DSYM", a
 * field read and ignored, and a section count; each section has a four-byte tag and a size that
 * counts those eight header bytes. FUNC and VARI sections are parsed by their own Reader, and
 * other tags are skipped. Reader takes little-endian numbers and NUL-ended strings, and any read
 * past its end clears ok and yields zero or empty.
 */
#include "Symbols.h"

#include "Sjis.h"

namespace sdecompiler {

namespace {

// UTF-8 to code page 932; "" when a character has no form there.
std::string toCodePage(const std::string &utf8)
{
    std::string out;
    // A failed conversion gives an empty string, which marks the name as one that cannot be
    // written.
    return scompiler::sjis::fromUtf8(utf8, out) ? out : std::string();
}

class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    uint32_t u32() { return uint32_t(number(4)); }
    uint16_t u16() { return uint16_t(number(2)); }
    uint8_t u8() { return uint8_t(number(1)); }
    std::string text()
    {
        const std::size_t end = m_at < m_bytes.size() ? m_bytes.find('\0', m_at) : std::string_view::npos;
        if (end == std::string_view::npos) {
            m_ok = false;
            return {};
        }
        std::string t(m_bytes.substr(m_at, end - m_at));
        m_at = end + 1;
        return t;
    }
    std::string_view take(std::size_t n)
    {
        if (m_at + n > m_bytes.size()) {
            m_ok = false;
            return {};
        }
        const std::string_view part = m_bytes.substr(m_at, n);
        m_at += n;
        return part;
    }
    bool atEnd() const { return m_at >= m_bytes.size(); }

private:
    uint64_t number(int size)
    {
        const std::string_view b = take(std::size_t(size));
        uint64_t v = 0;
        for (int i = int(b.size()) - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(b[std::size_t(i)]);
        return v;
    }

    std::string_view m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

} // namespace

Symbols readSymbols(std::string_view bytes)
{
    Symbols symbols;
    Reader file(bytes);
    if (file.take(4) != "DSYM" || !file.ok())
        return {};
    file.u32();
    const uint32_t sections = file.u32();
    for (uint32_t s = 0; s < sections && file.ok() && !file.atEnd(); ++s) {
        const std::string tag(file.take(4));
        const uint32_t size = file.u32();
        if (!file.ok() || size < 8)
            return {};
        // A reader bounded to the section stops a short or overlong record list from moving the
        // file's position.
        Reader section(file.take(size - 8));
        if (!file.ok())
            return {};
        if (tag == "FUNC") {
            const uint32_t count = section.u32();
            for (uint32_t i = 0; i < count && section.ok(); ++i) {
                SymbolName f;
                f.name = toCodePage(section.text());
                f.page = section.u16();
                f.address = section.u32();
                f.local = section.u8() != 0;
                // Functions whose names are empty or cannot be converted are dropped.
                if (section.ok() && !f.name.empty())
                    symbols.functions.push_back(std::move(f));
            }
        } else if (tag == "VARI") {
            const uint32_t count = section.u32();
            for (uint32_t i = 0; i < count && section.ok(); ++i) {
                std::string name = section.text();
                if (section.ok())
                    symbols.variables.push_back(toCodePage(name));
            }
        }
    }
    return symbols;
}

} // namespace sdecompiler
