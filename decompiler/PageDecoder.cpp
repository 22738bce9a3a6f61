/*
 * Decodes the body of one page into a list of items (lines, block opens, middles, closes and raw
 * bytes) whose text is already in source syntax. Variables, labels and functions appear only as
 * marks, to be named later. Decoder reads statements by recursive descent over the bytes. Any
 * mismatch throws Undecodable, which statement() catches; it then rolls back the items and the
 * pending labels and functions to a saved Mark. range() keeps one Raw item per byte that no
 * statement fits. No line may straddle an address in `boundaries`, and the labels and functions
 * read are handed to the page only by finish(). Command tables are built once per version and
 * cached behind a mutex.
 */
#include "PageDecoder.h"

#include "Commands.h"
#include "Sjis.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace sdecompiler {

namespace {

namespace sjis = scompiler::sjis;

// Bytes that no statement gives, met while reading one.
struct Undecodable
{
};

// Every failed check throws this, so a statement nested at any depth unwinds to the nearest
// statement() or letterCommand(), which rolls back to its Mark.
[[noreturn]] void undecodable()
{
    throw Undecodable{};
}

// Wraps `value` in the start and end marks, with a one-letter kind; nameEverything and
// SourceWriter later swap these marks for names.
std::string marked(char kind, const std::string &value)
{
    return std::string(1, kMarkStart) + kind + value + kMarkEnd;
}

std::string variableMark(int number)
{
    return marked('V', std::to_string(number));
}

std::string labelMark(uint32_t address)
{
    return marked('L', std::to_string(address));
}

// The bytes the compiler writes for a number (§ numbers: one byte to 51, two
// to 16383, larger ones as sums of 16383).
std::string numberBytes(uint32_t n)
{
    // Example: 20000 becomes 3F FF, then 20000 − 16383 = 3617 = 0E 21, then one 0x79. That is the
    // postfix sum 16383 + 3617, since the expression reader takes 0x79 as "+".
    std::string out;
    int sums = 0;
    while (n > 0x3FFF) {
        out += "\x3F\xFF";
        n -= 0x3FFF;
        ++sums;
    }
    // Values up to 0x33 take one byte at 0x40 + n; larger ones up to 0x3FFF take two bytes, high
    // byte first, and the high byte is at most 0x3F.
    if (n <= 0x33)
        out += char(0x40 + n);
    else {
        out += char(n >> 8);
        out += char(n & 0xFF);
    }
    out.append(std::size_t(sums), '\x79');
    return out;
}

// The commands of a version by the bytes that name them, longest first.
struct CommandTable
{
    struct Entry
    {
        std::string name, bytes;
        std::string kinds;   // empty for those with sub-commands and G
        bool special = false;
    };
    std::vector<Entry> letters;          // named by upper-case letters
    std::map<unsigned char, Entry> coded;  // 0x2F and a code byte

    explicit CommandTable(Version version)
    {
        // A special command with no form of its own (G or one with sub-commands) is matched by its
        // name's bytes; any other command without a form is skipped.
        for (const std::string &name : scompiler::commandNames(version)) {
            Entry e;
            e.name = name;
            scompiler::CommandForm form;
            const bool special = name == "G" || scompiler::hasSubCommands(name);
            if (scompiler::findCommand(name, version, form)) {
                e.bytes = form.bytes;
                e.kinds = std::string(form.kinds);
            } else if (special) {
                e.bytes = name;
            } else {
                continue;
            }
            e.special = special;
            // Commands coded as 0x2F plus one byte are looked up by that byte. For both tables,
            // the first command given a byte sequence keeps it, and later ones with the same bytes
            // are dropped.
            if (e.bytes.size() == 2 && e.bytes[0] == '\x2F')
                coded.emplace(static_cast<unsigned char>(e.bytes[1]), e);
            else if (std::none_of(letters.begin(), letters.end(), [&](const Entry &x) { return x.bytes == e.bytes; }))
                letters.push_back(e);
        }
        // Sorting longest-first makes the longer letter sequence win over a shorter prefix. The
        // stable sort keeps the commandNames order among ties.
        std::stable_sort(letters.begin(), letters.end(),
                         [](const Entry &a, const Entry &b) { return a.bytes.size() > b.bytes.size(); });
    }
};

const CommandTable &commandTable(Version version)
{
    // The lock is held while a table is built. Map nodes and the unique_ptr targets never move, so
    // the returned reference stays valid for the rest of the program.
    static std::mutex guard;
    static std::map<Version, std::unique_ptr<CommandTable>> tables;
    std::lock_guard<std::mutex> lock(guard);
    auto &table = tables[version];
    if (!table)
        table = std::make_unique<CommandTable>(version);
    return *table;
}

// The character of code page 932 that System 3.5 compacts to each byte.
const std::map<unsigned char, uint16_t> &expansions()
{
    static const std::map<unsigned char, uint16_t> table = [] {
        std::map<unsigned char, uint16_t> t;
        // Scans only 0x8140 to 0x82FC; when two codes compact to the same byte, the first one
        // keeps that byte.
        for (uint16_t code = 0x8140; code <= 0x82FC; ++code) {
            const int b = sjis::compacted(code);
            if (b >= 0)
                t.emplace(static_cast<unsigned char>(b), code);
        }
        return t;
    }();
    return table;
}

std::string hexCode(uint16_t code)
{
    char text[16];
    // Writes a code as "<0x8140>" for a character that the source cannot write as itself.
    std::snprintf(text, sizeof text, "<0x%04X>", code);
    return text;
}

class Decoder
{
public:
    Decoder(std::string_view page, uint32_t bodyStart, Version version, const std::vector<PageBounds> &pages,
            const std::set<uint32_t> &boundaries, DecodedPage &out)
        : m_page(page), m_bodyStart(bodyStart), m_version(version), m_pages(pages), m_boundaries(boundaries),
          m_out(out), m_commands(commandTable(version))
    {
    }

    // The places the statements read name, given to the page.
    void finish()
    {
        m_out.labels.insert(m_newLabels.begin(), m_newLabels.end());
        m_out.functions.insert(m_newFunctions.begin(), m_newFunctions.end());
    }

    // A byte where no statement fits becomes a one-byte Raw item, and reading goes on at the next
    // byte. Nested bodies read through range() therefore keep going, instead of making their
    // enclosing block fail.
    void range(uint32_t from, uint32_t to)
    {
        uint32_t at = from;
        while (at < to) {
            if (!statement(at, to)) {
                m_out.items.push_back({at, 1, Shape::Raw, {}, -1});
                ++at;
            }
        }
    }

private:
    // ---- bytes ----
    unsigned char byte(uint32_t at, uint32_t to) const
    {
        // `to` is the end of the current range, not of the page, so a statement never reads past
        // the range it was given.
        if (at >= to)
            undecodable();
        return static_cast<unsigned char>(m_page[at]);
    }
    uint32_t u32(uint32_t at, uint32_t to) const
    {
        // The sum is taken in 64 bits so that it cannot wrap for addresses near 2^32. The value is
        // read little-endian.
        if (uint64_t(at) + 4 > to)
            undecodable();
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(m_page[at + uint32_t(i)]);
        return v;
    }
    uint16_t u16(uint32_t at, uint32_t to) const
    {
        if (uint64_t(at) + 2 > to)
            undecodable();
        return uint16_t(static_cast<unsigned char>(m_page[at]) | static_cast<unsigned char>(m_page[at + 1]) << 8);
    }
    // A boundary strictly between from and to.
    bool splits(uint32_t from, uint32_t to) const
    {
        // Example with boundaries {10}: splits(8, 12) is true, while splits(10, 12) and splits(8,
        // 10) are false, because a boundary may sit exactly at either end.
        const auto next = m_boundaries.upper_bound(from);
        return next != m_boundaries.end() && *next < to;
    }
    void requireWhole(uint32_t from, uint32_t to) const
    {
        if (splits(from, to))
            undecodable();
    }
    // A label of this page at address, which must be a place in the body.
    std::string label(uint32_t address)
    {
        // The address may equal the page size, meaning just past the last byte; an address inside
        // the header is rejected.
        if (address < m_bodyStart || address > m_page.size())
            undecodable();
        m_newLabels.push_back(address);
        return labelMark(address);
    }
    std::string function(uint16_t page, uint32_t address)
    {
        // The page number in the bytes counts from 1, while marks and PageBounds count from 0; the
        // address must lie in that page's body or at its end.
        if (page == 0 || page > m_pages.size())
            undecodable();
        const PageBounds &bounds = m_pages[page - 1u];
        if (address < bounds.headerLength || address > bounds.size)
            undecodable();
        m_newFunctions.emplace_back(page - 1u, address);
        return marked('F', std::to_string(page - 1) + "," + std::to_string(address));
    }

    // ---- expressions ----
    struct Node
    {
        std::string text;
        int level = 0;           // 0 a primary, 1 to 5 the operators' levels, loosest last
        bool constant = false;   // numbers and sums of them
        uint64_t value = 0;
        uint32_t from = 0, to = 0;
    };

    // A variable: its number, its text and where it ends.
    std::string variable(uint32_t &at, uint32_t to, int *number = nullptr)
    {
        // The encodings are: 0x80–0xBF give variables 0–63 in one byte; C0 followed by a byte of
        // 0x40 or more gives 64–255; C1 and above take two bytes minus 0xC000, so C1 23 gives
        // 0x123, and a result under 0x100 is rejected; C0 01 is an array, followed by a big-endian
        // number and an index expression.
        const unsigned char b = byte(at, to);
        int n = -1;
        if (b >= 0x80 && b <= 0xBF) {
            n = b - 0x80;
            at += 1;
        } else if (b == 0xC0) {
            const unsigned char c = byte(at + 1, to);
            if (c == 0x01) {
                const int array = byte(at + 2, to) << 8 | byte(at + 3, to);
                if (array > 0x3FFF)
                    undecodable();
                at += 4;
                const std::string index = expression(at, to);
                if (number)
                    *number = array;
                return variableMark(array) + "[" + index + "]";
            }
            // C0 bytes below 0x40 are not variables; C0 02 to C0 04 are operators that
            // expression() takes before calling here.
            if (c < 0x40)
                undecodable();
            n = c;
            at += 2;
        } else if (b >= 0xC1) {
            n = (b << 8 | byte(at + 1, to)) - 0xC000;
            if (n < 0x100)
                undecodable();
            at += 2;
        } else {
            undecodable();
        }
        if (number)
            *number = n;
        return variableMark(n);
    }

    static int levelOf(unsigned char op)
    {
        switch (op) {
        // Level 1 binds tightest: * / %; then + -; then & | ^; then the comparisons. Everything
        // else, such as = and \, is level 5.
        case 0x77: case 0x78: case 0x02: return 1;
        case 0x79: case 0x7A: return 2;
        case 0x74: case 0x75: case 0x76: return 3;
        case 0x7C: case 0x7D: case 0x03: case 0x04: return 4;
        default: return 5;
        }
    }
    static const char *symbolOf(unsigned char op, bool second)
    {
        if (second)
            return op == 0x02 ? "%" : op == 0x03 ? "<=" : ">=";
        static const char *const symbols[] = {"&", "|", "^", "*", "/", "+", "-", "=", "<", ">", "\\"};
        // Indexed from 0x74 in order: & | ^ * / + - = < > \.
        return symbols[op - 0x74];
    }

    Node binary(Node left, Node right, unsigned char op, bool second, uint32_t end)
    {
        Node n;
        n.level = levelOf(op);
        const auto wrap = [](const Node &x, bool need) { return need ? "(" + x.text + ")" : x.text; };
        // The left operand is bracketed only when it binds looser; the right one also when equally
        // loose, because a − (b − c) differs from a − b − c. A primary (level 0) is never
        // bracketed.
        n.text = wrap(left, left.level > n.level) + " " + symbolOf(op, second) + " " + wrap(right, right.level >= n.level && right.level > 0);
        n.from = left.from;
        n.to = end;
        // Folds a "+" only when both sides are constants and the bytes are exactly what
        // numberBytes writes for the total. In that case, 16383 + 3617 is shown as 20000; any
        // other sum of numbers stays as written.
        if (!second && op == 0x79 && left.constant && right.constant) {
            n.constant = true;
            n.value = left.value + right.value;
            // A number too large for one item is written as such a sum.
            if (n.value > 0x3FFF && n.value <= 0xFFFFFFFFu
                && numberBytes(uint32_t(n.value)) == m_page.substr(n.from, n.to - n.from)) {
                n.text = std::to_string(n.value);
                n.level = 0;
            }
        }
        return n;
    }

    // An expression through its closing 0x7F, as the source writes it.
    std::string expression(uint32_t &at, uint32_t to)
    {
        // The expression is postfix, so numbers and variables are pushed and each operator pops
        // two. A well-formed one leaves exactly one node when it reaches 0x7F.
        std::vector<Node> stack;
        for (;;) {
            const uint32_t start = at;
            const unsigned char b = byte(at, to);
            if (b == 0x7F) {
                ++at;
                break;
            }
            if (b <= 0x3F) {
                // Two-byte numbers are big-endian. A value under 0x34 has a one-byte form, so a
                // two-byte spelling of it is rejected.
                const uint32_t value = uint32_t(b) << 8 | byte(at + 1, to);
                if (value < 0x34)
                    undecodable();
                at += 2;
                stack.push_back({std::to_string(value), 0, true, value, start, at});
            } else if (b <= 0x73) {
                at += 1;
                // Bytes 0x40–0x73 are the numbers 0–51.
                stack.push_back({std::to_string(b - 0x40), 0, true, uint32_t(b - 0x40), start, at});
            } else if (b <= 0x7E || (b == 0xC0 && byte(at + 1, to) >= 0x02 && byte(at + 1, to) <= 0x04)) {
                const bool second = b == 0xC0;
                const unsigned char op = second ? byte(at + 1, to) : b;
                at += second ? 2 : 1;
                if (stack.size() < 2)
                    undecodable();
                Node right = std::move(stack.back());
                stack.pop_back();
                Node left = std::move(stack.back());
                stack.pop_back();
                stack.push_back(binary(std::move(left), std::move(right), op, second, at));
            } else {
                Node n;
                n.text = variable(at, to);
                n.from = start;
                n.to = at;
                stack.push_back(std::move(n));
            }
        }
        if (stack.size() != 1)
            undecodable();
        return stack.back().text;
    }

    // A variable argument: the variable and 0x7F.
    std::string variableArgument(uint32_t &at, uint32_t to, int *number = nullptr)
    {
        const std::string text = variable(at, to, number);
        if (byte(at, to) != 0x7F)
            undecodable();
        ++at;
        return text;
    }

    // ---- texts ----
    // One double-byte character (lead and trail) as the source writes it,
    // compacted ones of System 3.5 excepted.
    std::string doubleByte(uint32_t at, uint32_t to, bool compacting) const
    {
        // A trail byte under 0x40, or equal to 0x7F, cannot follow a lead byte, so the pair is
        // rejected outright rather than escaped.
        const unsigned char lead = byte(at, to), trail = byte(at + 1, to);
        if (trail < 0x40 || trail == 0x7F)
            undecodable();
        const uint16_t code = uint16_t(lead << 8 | trail);
        uint16_t written = 0;
        // The result is a "<0x…>" escape when pageForm finds no source form, when that form is
        // other bytes, or when System 3.5 would compact the character to one byte. The latter
        // stops re-reading the text from giving the one-byte form.
        if (!sjis::pageForm(code, written) || written != code || (compacting && sjis::compacted(code) >= 0))
            return hexCode(code);
        return std::string(m_page.substr(at, 2));
    }

    // A message or plain menu text of System 3.5 or 3.6: from at, while the
    // bytes are characters of such a text (and before the next boundary).
    std::string plainText(uint32_t &at, uint32_t to)
    {
        const bool compacting = m_version == Version::System35;
        std::string text;
        const uint32_t start = at;
        // A boundary cuts the text, except at its own start. A double-byte character is also not
        // split across a boundary or the range end; the text just stops before it.
        while (at < to && (at == start || !m_boundaries.count(at))) {
            const unsigned char b = byte(at, to);
            if (sjis::isLead(b)) {
                if (at + 1 >= to || m_boundaries.count(at + 1))
                    break;
                const unsigned char trail = byte(at + 1, to);
                if (trail < 0x40 || trail == 0x7F)
                    break;
                text += doubleByte(at, to, compacting);
                at += 2;
            } else if (b == 0x20 && compacting) {
                text += "\x81\x40";
                ++at;
            } else if (sjis::isWritableSingle(b)) {
                // In System 3.5, a single byte that stands for a compacted character is written as
                // that double-byte character.
                const auto found = compacting ? expansions().find(b) : expansions().end();
                if (found != expansions().end())
                    text += std::string{char(found->second >> 8), char(found->second & 0xFF)};
                else
                    text += char(b);
                ++at;
            } else {
                break;
            }
        }
        return text;
    }

    // A quoted text's characters, from at to the terminator byte (not
    // included); escaped where the source needs it.
    std::string quotedText(uint32_t &at, uint32_t to, unsigned char terminator, char quote, bool swapped = false)
    {
        std::string text;
        // In swapped mode, each byte has its nibbles exchanged, so 0x4A reads as 0xA4. The
        // terminator is still tested on the unswapped byte.
        const auto at_ = [&](uint32_t i) {
            const unsigned char b = byte(i, to);
            return swapped ? static_cast<unsigned char>(b << 4 | b >> 4) : b;
        };
        for (;;) {
            const unsigned char b = byte(at, to);
            if (b == terminator)
                break;
            const unsigned char c = at_(at);
            if (sjis::isLead(c)) {
                const unsigned char trail = at_(at + 1);
                // Swapped texts may not hold double-byte characters.
                if (swapped || trail < 0x40 || trail == 0x7F)
                    undecodable();
                text += doubleByte(at, to, false);
                at += 2;
            } else if (c >= 0x20 && c < 0x7F) {
                // The quote, backslash and '<' are escaped, because '<' begins a "<0x…>" code.
                if (c == uint8_t(quote) || c == '\\' || c == '<')
                    text += '\\';
                text += char(c);
                ++at;
            } else if (sjis::isWritableSingle(c)) {
                text += char(c);
                ++at;
            } else {
                undecodable();
            }
        }
        return text;
    }

    // ---- statements ----
    // What has been read so far, to go back to when a statement fails.
    struct Mark
    {
        std::size_t items, labels, functions;
    };
    // Saves the sizes of the item list and of both pending lists; backTo truncates each of them to
    // the saved size.
    Mark mark() const { return {m_out.items.size(), m_newLabels.size(), m_newFunctions.size()}; }
    void backTo(const Mark &m)
    {
        m_out.items.resize(m.items);
        m_newLabels.resize(m.labels);
        m_newFunctions.resize(m.functions);
    }

    // Reads one statement at `at`; false (and nothing kept) when none fits.
    bool statement(uint32_t &at, uint32_t to)
    {
        // readStatement works on a copy of `at`. A false result is treated like a throw, so any
        // items it pushed are removed before returning false.
        const Mark before = mark();
        uint32_t next = at;
        try {
            if (!readStatement(next, to))
                undecodable();
        } catch (const Undecodable &) {
            backTo(before);
            return false;
        }
        at = next;
        return true;
    }

    void line(uint32_t from, uint32_t to, std::string text, int creates = -1)
    {
        // Throws when a boundary falls strictly inside the line, so that the address it names
        // remains a statement start.
        requireWhole(from, to);
        m_out.items.push_back({from, to - from, Shape::Line, std::move(text), creates});
    }

    bool readStatement(uint32_t &at, uint32_t to)
    {
        const uint32_t start = at;
        const unsigned char b = byte(at, to);
        // In System 3.5 and 3.6, a byte of 0x20 or 0x80 and above begins message text. System 3.8
        // messages are read through 2F 21 instead.
        if (b == 0x20 || b >= 0x80) {
            if (m_version == Version::System38)
                return false;
            const std::string text = plainText(at, to);
            if (text.empty())
                return false;
            line(start, at, "'" + text + "'");
            return true;
        }
        // 0x41 and 0x52 are matched as their own one-byte statements ahead of the letter commands,
        // so "A" and "R" never reach the command table.
        switch (b) {
        case 0x21:
        case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
            return assignment(at, to);
        case 0x23: {
            const std::string target = label(u32(at + 1, to));
            at += 5;
            const std::string e = expression(at, to);
            line(start, at, "#" + target + ", " + e + ":");
            return true;
        }
        case 0x24: return menuItem(at, to);
        case 0x25:
        case 0x26: {
            ++at;
            const std::string e = expression(at, to);
            line(start, at, std::string(1, char(b)) + e + ":");
            return true;
        }
        case 0x2F: return coded(at, to);
        case 0x3C: return forLoop(at, to);
        case 0x40: {
            const std::string target = label(u32(at + 1, to));
            at += 5;
            line(start, at, "@" + target + ":");
            return true;
        }
        case 0x5C: {
            const uint32_t address = u32(at + 1, to);
            at += 5;
            // An address of 0 is written as the number 0 rather than as a label.
            if (address == 0) {
                line(start, at, "\\0:");
            } else {
                const std::string target = label(address);
                line(start, at, "\\" + target + ":");
            }
            return true;
        }
        case 0x5D:
            if (m_version == Version::System38)
                return false;
            ++at;
            line(start, at, "]");
            return true;
        case 0x7B: return block(at, to);
        case 0x7E: return functionStatement(at, to);
        case 0x41:
        case 0x52:
            ++at;
            line(start, at, std::string(1, char(b)));
            return true;
        default:
            if (b >= 0x41 && b <= 0x5A)
                return letterCommand(at, to);
            return false;
        }
    }

    bool assignment(uint32_t &at, uint32_t to)
    {
        // Indexed by byte − 0x10, so 0x10 is "+=" and 0x17 is "^=". 0x21 is the plain assignment.
        static const char *const operators[] = {"+", "-", "*", "/", "%", "&", "|", "^"};
        const uint32_t start = at;
        const unsigned char b = byte(at, to);
        ++at;
        int number = -1;
        const std::string target = variable(at, to, &number);
        const std::string e = expression(at, to);
        // Every assignment records its target variable, an array's number included, as the
        // variable it may create; variablePrelude reads these.
        line(start, at, "!" + target + (b == 0x21 ? "" : operators[b - 0x10]) + ":" + e + "!", number);
        if (b == 0x21 && target.find('[') == std::string::npos) {
            m_out.items.back().assigns = number;
            // valueAt is the offset of the value within "!" + target + ":" + value + "!". For
            // example, a 5-character target mark puts the value at 7.
            m_out.items.back().valueAt = uint32_t(target.size() + 2);
        }
        return true;
    }

    bool menuItem(uint32_t &at, uint32_t to)
    {
        const uint32_t start = at;
        const std::string target = label(u32(at + 1, to));
        at += 5;
        requireWhole(start, at);
        // The plain form: a text of no ASCII up to the closing '$'.
        {
            uint32_t end = at;
            const std::string text = plainMenuText(end, to);
            // A text starting with ASCII ("<0x…>") would be read as statements.
            if (!text.empty() && text[0] != '<' && byte(end, to) == 0x24 && !splits(start, end + 1)) {
                at = end + 1;
                m_out.items.push_back({start, at - start, Shape::Line, "$" + target + "$" + text + "$", -1});
                return true;
            }
        }
        // Otherwise the menu item is a block of nested statements, up to the closing 0x24. A byte
        // between them that no statement fits makes the whole item fail.
        m_out.items.push_back({start, at - start, Shape::Open, "$" + target + "$", -1});
        while (byte(at, to) != 0x24) {
            if (!statement(at, to))
                undecodable();
        }
        m_out.items.push_back({at, 1, Shape::Close, "$", -1});
        ++at;
        return true;
    }

    std::string plainMenuText(uint32_t &at, uint32_t to)
    {
        // In System 3.8, menu text is read without compacting or boundary checks, and it stops at
        // the first byte that cannot be a character.
        if (m_version != Version::System38)
            return plainText(at, to);
        std::string text;
        while (at < to) {
            const unsigned char b = byte(at, to);
            if (sjis::isLead(b)) {
                text += doubleByte(at, to, false);
                at += 2;
            } else if (sjis::isWritableSingle(b)) {
                text += char(b);
                ++at;
            } else {
                break;
            }
        }
        return text;
    }

    bool coded(uint32_t &at, uint32_t to)
    {
        const uint32_t start = at;
        const unsigned char code = byte(at + 1, to);
        if (code == 0x21) {
            // A message from System 3.8 on; "msg" in every version.
            at += 2;
            const bool message = m_version == Version::System38;
            // The text runs to a 0x00 byte, which ++at then consumes. System 3.8 writes it as a
            // message in single quotes; earlier versions write it as a msg command.
            const std::string text = quotedText(at, to, 0x00, message ? '\'' : '"');
            ++at;
            line(start, at, message ? "'" + text + "'" : "msg \"" + text + "\":");
            return true;
        }
        if (code == 0x47 && m_version == Version::System38) {
            if (byte(at + 2, to) != 0x5D)
                return false;
            at += 3;
            line(start, at, "]");
            return true;
        }
        const auto found = m_commands.coded.find(code);
        if (found == m_commands.coded.end())
            return false;
        at += 2;
        return command(found->second, start, at, to);
    }

    bool letterCommand(uint32_t &at, uint32_t to)
    {
        const uint32_t start = at;
        // Entries are tried longest-first. Each one that matches has its arguments read; if they
        // fail, the items are rolled back and the next, shorter match is tried.
        for (const CommandTable::Entry &e : m_commands.letters) {
            if (m_page.substr(start, e.bytes.size()) != e.bytes)
                continue;
            const Mark before = mark();
            uint32_t next = start + uint32_t(e.bytes.size());
            try {
                if (command(e, start, next, to)) {
                    at = next;
                    return true;
                }
            } catch (const Undecodable &) {
            }
            backTo(before);
        }
        return false;
    }

    std::string argument(char kind, uint32_t &at, uint32_t to)
    {
        // The kinds are: e, an expression; v, a variable and 0x7F; n, one raw byte; s, text up to
        // 0x3A; z, text up to 0x00; o, 0x00 and then nibble-swapped text up to 0x00; F, a 16-bit
        // page and a 32-bit address. Each text terminator is consumed.
        switch (kind) {
        case 'e': return expression(at, to);
        case 'v': return variableArgument(at, to);
        case 'n': return std::to_string(byte(at++, to));
        case 's':
        case 'z': {
            const std::string text = quotedText(at, to, kind == 's' ? 0x3A : 0x00, '"');
            ++at;
            return "\"" + text + "\"";
        }
        case 'o': {
            if (byte(at, to) != 0x00)
                undecodable();
            ++at;
            const std::string text = quotedText(at, to, 0x00, '"', true);
            ++at;
            return "\"" + text + "\"";
        }
        case 'F': {
            const uint16_t page = u16(at, to);
            const uint32_t address = u32(at + 2, to);
            at += 6;
            return function(page, address);
        }
        default: undecodable();
        }
    }

    std::string arguments(std::string_view kinds, uint32_t &at, uint32_t to)
    {
        std::string text;
        for (const char kind : kinds) {
            if (!text.empty())
                text += ", ";
            text += argument(kind, at, to);
        }
        return text;
    }

    bool command(const CommandTable::Entry &e, uint32_t start, uint32_t &at, uint32_t to)
    {
        if (e.name == "G") {
            // G's form byte chooses one expression (0) or two (1); any other value is not this
            // command.
            const unsigned char form = byte(at, to);
            if (form > 1)
                return false;
            ++at;
            const std::string text = arguments(form ? "ee" : "e", at, to);
            line(start, at, "G " + text + ":");
            return true;
        }
        if (e.special) {
            // Sub-command kinds come from the number byte, and for SX also from a function byte.
            // No kinds means the statement does not fit. SX with "-" is written bare, with no
            // colon.
            const int number = byte(at++, to);
            std::string head = e.name + std::to_string(number);
            const char *kinds = nullptr;
            if (e.name == "SX") {
                const int function = byte(at++, to);
                head = "SX " + std::to_string(number) + "," + std::to_string(function);
                kinds = scompiler::subCommandKinds("SX", function, m_version);
                if (kinds && std::string_view(kinds) == "-") {
                    line(start, at, head);
                    return true;
                }
            } else {
                kinds = scompiler::subCommandKinds(e.name, number, m_version);
            }
            if (!kinds)
                return false;
            const std::string text = arguments(kinds, at, to);
            if (e.name == "SX")
                line(start, at, head + (text.empty() ? "" : "," + text) + ":");
            else
                line(start, at, head + (text.empty() ? "" : " " + text) + ":");
            return true;
        }
        const std::string text = arguments(e.kinds, at, to);
        line(start, at, e.name + (text.empty() ? "" : " " + text) + ":");
        return true;
    }

    bool forLoop(uint32_t &at, uint32_t to)
    {
        // "21 var start 7F" before, "3C 00 3C 01 End var 7F end 7F sign 7F step 7F" here.
        if (m_out.items.empty() || byte(at + 1, to) != 0x00 || byte(at + 2, to) != 0x3C || byte(at + 3, to) != 0x01)
            return false;
        Item &before = m_out.items.back();
        if (before.shape != Shape::Line || before.address + before.size != at || before.createsVariable < 0
            || m_page[before.address] != 0x21)
            return false;
        const uint32_t top = at + 2;
        const uint32_t end = u32(at + 4, to);
        uint32_t head = at + 8;
        uint32_t variableAt = before.address + 1;
        const std::string control = variable(variableAt, to);
        const uint32_t variableSize = variableAt - (before.address + 1);
        // The variable in the header must be the same bytes as the one the assignment sets, or the
        // two are not one loop.
        if (m_page.substr(head, variableSize) != m_page.substr(before.address + 1, variableSize))
            return false;
        head += variableSize;
        if (byte(head, to) != 0x7F)
            return false;
        ++head;
        // The start expression is read again from the assignment's bytes, just after its variable.
        uint32_t startAt = variableAt;
        const std::string first = expression(startAt, to);
        const std::string last = expression(head, to);
        const std::string sign = expression(head, to);
        const std::string step = expression(head, to);
        // `end` must sit just past a 3E and a 4-byte address that points back to `top`; these 5
        // bytes become the loop's Close.
        if (end < head + 5 || end > to || byte(end - 5, to) != 0x3E || u32(end - 4, to) != top)
            return false;
        const uint32_t start = before.address;
        requireWhole(start, head);
        requireWhole(end - 5, end);
        const int creates = before.createsVariable;
        // The assignment item is replaced by the loop's Open, which spans from the assignment
        // through the header and keeps its variable creation.
        m_out.items.pop_back();
        m_out.items.push_back({start, head - start, Shape::Open,
                               "<" + control + ", " + first + ", " + last + ", " + sign + ", " + step + ":", creates});
        range(head, end - 5);
        m_out.items.push_back({end - 5, 5, Shape::Close, ">", -1});
        at = end;
        return true;
    }

    bool block(uint32_t &at, uint32_t to)
    {
        const uint32_t start = at;
        uint32_t head = at + 1;
        const std::string condition = expression(head, to);
        // The 32-bit address after the condition is where the block's body ends.
        const uint32_t after = u32(head, to);
        head += 4;
        requireWhole(start, head);
        if (after < head || after > to)
            return false;
        // A while loop jumps back to its head at its end.
        if (after >= head + 5 && byte(after - 5, to) == 0x3E && u32(after - 4, to) == start) {
            requireWhole(after - 5, after);
            m_out.items.push_back({start, head - start, Shape::Open, "<@" + condition + ":", -1});
            range(head, after - 5);
            m_out.items.push_back({after - 5, 5, Shape::Close, ">", -1});
            at = after;
            return true;
        }
        if (m_version != Version::System38) {
            m_out.items.push_back({start, head - start, Shape::Open, "{" + condition + ":", -1});
            range(head, after);
            // Before System 3.8 a conditional has no closing bytes, so its Close is zero-size.
            // joinElseIf relies on this.
            m_out.items.push_back({after, 0, Shape::Close, "}", -1});
            at = after;
            return true;
        }
        // From System 3.8 on, a conditional ends in a jump past its else part.
        if (after < head + 5 || byte(after - 5, to) != 0x40)
            return false;
        const uint32_t end = u32(after - 4, to);
        if (end < after || end > to)
            return false;
        requireWhole(after - 5, after);
        m_out.items.push_back({start, head - start, Shape::Open, "{" + condition + ":", -1});
        range(head, after - 5);
        if (end == after) {
            m_out.items.push_back({after - 5, 5, Shape::Close, "}", -1});
        } else {
            // The jump bytes become the "} else {" Middle. The else part runs to `end` and gets a
            // zero-size Close, which joinElseIf looks for.
            m_out.items.push_back({after - 5, 5, Shape::Middle, "} else {", -1});
            range(after, end);
            m_out.items.push_back({end, 0, Shape::Close, "}", -1});
        }
        at = end;
        return true;
    }

    bool functionStatement(uint32_t &at, uint32_t to)
    {
        const uint32_t start = at;
        const uint16_t page = u16(at + 1, to);
        at += 3;
        // Page 0 means a computed target written "~0, expr:". 0xFFFF means a target read from a
        // variable. Only a literal page and address is recorded as a call, which findParameters
        // uses.
        if (page == 0) {
            const std::string e = expression(at, to);
            line(start, at, "~0, " + e + ":");
        } else if (page == 0xFFFF) {
            const std::string v = variableArgument(at, to);
            line(start, at, "~~" + v + ":");
        } else {
            const uint32_t address = u32(at, to);
            const std::string f = function(page, address);
            at += 4;
            line(start, at, "~" + f + ":");
            m_out.items.back().calls = true;
            m_out.items.back().callee = {page - 1u, address};
        }
        return true;
    }

    std::string_view m_page;
    uint32_t m_bodyStart;
    Version m_version;
    const std::vector<PageBounds> &m_pages;
    const std::set<uint32_t> &m_boundaries;
    DecodedPage &m_out;
    const CommandTable &m_commands;
    // Named so far, taken back with the statements that fail.
    std::vector<uint32_t> m_newLabels;
    std::vector<std::pair<uint32_t, uint32_t>> m_newFunctions;
};

} // namespace

DecodedPage decodePage(std::string_view page, uint32_t headerLength, Version version,
                       const std::vector<PageBounds> &pages, const std::set<uint32_t> &boundaries)
{
    DecodedPage out;
    Decoder decoder(page, headerLength, version, pages, boundaries, out);
    // The body starts after the header, so the header bytes are never decoded; finish() then adds
    // the labels and functions from every statement that was kept.
    decoder.range(headerLength, uint32_t(page.size()));
    decoder.finish();
    return out;
}

} // namespace sdecompiler
