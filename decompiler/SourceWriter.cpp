/*
 * Turns a decoded page into source text: Writer walks the items in order, replacing marks with
 * names and indenting by block depth. Label and definition lines go before the first item at or
 * after their address. Raw bytes are gathered and written as number data lines whenever something
 * else must follow them.
 */
#include "SourceWriter.h"

#include <cstdlib>

namespace sdecompiler {

namespace {

constexpr std::size_t kDataPerLine = 16;

class Writer
{
public:
    Writer(const DecodedPage &decoded, std::string_view bytes, uint32_t page, const Names &names)
        : m_decoded(decoded), m_bytes(bytes), m_page(page), m_names(names)
    {
        // A page with no entry in names.labels gets the shared empty map, so the vector is never
        // indexed past its end.
        const auto &labels = m_page < names.labels.size() ? names.labels[m_page] : kNoLabels;
        for (const auto &[address, name] : labels)
            m_places[address].push_back("*" + name + ":");
        // A function's definition comes before a label at the same place.
        for (auto f = names.functions.lower_bound({m_page, 0}); f != names.functions.end() && f->first.first == m_page; ++f)
            m_places[f->first.second].insert(m_places[f->first.second].begin(), "**" + f->second + parameters(f->first) + ":");
    }

    std::string run()
    {
        for (const Item &item : m_decoded.items) {
            // A zero-size close shares its address with the next item, so places there wait until
            // after the closing line, which puts a label at that address outside the block.
            const bool zeroClose = item.size == 0 && item.shape == Shape::Close;
            if (!zeroClose)
                placesUpTo(item.address);
            if (item.shape == Shape::Raw) {
                m_data.push_back(static_cast<unsigned char>(m_bytes[item.address]));
                continue;
            }
            flushData();
            switch (item.shape) {
            case Shape::Open:
                put(item.text);
                ++m_depth;
                break;
            case Shape::Middle:
                // A middle line sits at the depth of its opening line, then the block continues
                // one level in.
                --m_depth;
                put(item.text);
                ++m_depth;
                break;
            case Shape::Close:
                --m_depth;
                put(item.text);
                break;
            default:
                put(item.text);
            }
        }
        placesUpTo(uint32_t(m_bytes.size()));
        flushData();
        return m_out;
    }

private:
    // Builds the text after a definition's name: variables named a and b give " a, b"; a function
    // with no parameters entry gets an empty string.
    std::string parameters(const std::pair<uint32_t, uint32_t> &function) const
    {
        const auto found = m_names.parameters.find(function);
        if (found == m_names.parameters.end())
            return {};
        std::string text;
        for (const int variable : found->second)
            text += (text.empty() ? " " : ", ") + m_names.variables.at(std::size_t(variable));
        return text;
    }

    // Labels and definitions at addresses up to `address`.
    void placesUpTo(uint32_t address)
    {
        // m_places is ordered by address, so places come out in ascending order, each after the
        // data gathered before it.
        while (!m_places.empty() && m_places.begin()->first <= address) {
            flushData();
            for (const std::string &place : m_places.begin()->second)
                putLine(place);
            m_places.erase(m_places.begin());
        }
    }

    void flushData()
    {
        // Sixteen bytes a line: 20 gathered bytes give one line of 16 values and one of 4.
        for (std::size_t i = 0; i < m_data.size(); i += kDataPerLine) {
            std::string line = "[";
            for (std::size_t j = i; j < m_data.size() && j < i + kDataPerLine; ++j)
                // "0b" would begin a binary number.
                line += (j > i ? ", " : "") + (m_data[j] ? std::to_string(m_data[j]) : std::string("00")) + "b";
            put(line + "]");
        }
        m_data.clear();
    }

    void put(const std::string &text) { putLine(withNames(text, m_page, m_names)); }

    void putLine(const std::string &text)
    {
        // A depth below zero, from more closes than opens, indents nothing.
        m_out.append(std::size_t(m_depth > 0 ? m_depth : 0), '\t');
        m_out += text;
        m_out += "\r\n";
    }

    static inline const std::map<uint32_t, std::string> kNoLabels;
    const DecodedPage &m_decoded;
    std::string_view m_bytes;
    uint32_t m_page;
    const Names &m_names;
    std::map<uint32_t, std::vector<std::string>> m_places;
    std::vector<unsigned char> m_data;
    std::string m_out;
    int m_depth = 0;
};

} // namespace

// V and L marks look names up by number; any other kind is read as page,address, so "2,48" gives
// function (2, 48). Each lookup uses at, so a missing name throws.
std::string withNames(const std::string &text, uint32_t page, const Names &names)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kMarkStart) {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(kMarkEnd, i);
        const char kind = text[i + 1];
        const std::string value = text.substr(i + 2, end - i - 2);
        if (kind == 'V') {
            out += names.variables.at(std::strtoul(value.c_str(), nullptr, 10));
        } else if (kind == 'L') {
            out += names.labels.at(page).at(uint32_t(std::strtoul(value.c_str(), nullptr, 10)));
        } else {
            const std::size_t comma = value.find(',');
            out += names.functions.at({uint32_t(std::strtoul(value.c_str(), nullptr, 10)),
                                       uint32_t(std::strtoul(value.c_str() + comma + 1, nullptr, 10))});
        }
        // i moves to the end mark, which the loop's increment then steps past.
        i = end;
    }
    return out;
}

std::string writeSource(const DecodedPage &decoded, std::string_view bytes, uint32_t page, const Names &names,
                        const std::string &prelude)
{
    return prelude + Writer(decoded, bytes, page, names).run();
}

} // namespace sdecompiler
