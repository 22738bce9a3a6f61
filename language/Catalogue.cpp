/*
 * Builds once, at first use, a byte trie of every command mnemonic in CommandTable and answers
 * lookups from it. Each table row adds its mnemonic without a trailing ',' or ':' and, when the
 * mnemonic goes on past a leading run of word bytes or '~', also that run, marked as usable only
 * as a whole word. longestAt walks the trie along the text and keeps the deepest numbered node,
 * while numberOfWord needs the word to end exactly on a numbered node.
 */
#include "Catalogue.h"

#include "CommandTable.h"

#include <string>
#include <vector>

namespace scenario::catalogue {

namespace {

bool isWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view typedForm(const char *mnemonic)
{
    std::string_view form(mnemonic);
    // Only one trailing separator is removed and a one-byte mnemonic is kept whole: "B1," gives
    // "B1".
    if (form.size() > 1 && (form.back() == ',' || form.back() == ':'))
        form.remove_suffix(1);
    return form;
}

// Children are few (the catalogue's mnemonics share short prefixes), so each
// node keeps them in a short list.
class Trie
{
public:
    Trie()
    {
        // Node 0 is the root; every added node gets an index of 1 or more, so child() can use 0 to
        // mean no child.
        m_nodes.emplace_back();
        for (std::size_t i = 0; i < CommandTable.size(); ++i) {
            // Numbers follow table order, so row 0 gets FirstCommandNumber.
            const int number = int(i) + FirstCommandNumber;
            const std::string_view form = typedForm(CommandTable[i].mnemonic);
            add(form, number, false);
            // "LH?" and "LL 0" are also known by their leading letters.
            std::size_t stem = 0;
            while (stem < form.size() && (isWordByte(static_cast<unsigned char>(form[stem])) || form[stem] == '~'))
                ++stem;
            // stem equal to the size means the mnemonic is all word bytes and adds nothing; stem 0
            // means it starts with another sign. For "LL 0" the stem is "LL".
            if (stem > 0 && stem < form.size())
                add(form.substr(0, stem), number, true);
        }
    }

    Match longestAt(const unsigned char *text, std::size_t available) const
    {
        Match best;
        std::size_t node = 0;
        for (std::size_t i = 0; i < available; ++i) {
            // A missing edge ends the walk; the best match found before it is kept.
            node = child(node, text[i]);
            if (node == 0)
                break;
            const Node &n = m_nodes[node];
            if (n.number == 0)
                continue;
            // A stem counts only when the text ends after it or its next byte is no word byte, so
            // "LL 1," matches the stem LL but "LLX" does not reach it through the stem.
            const bool wordEnds = i + 1 == available || !isWordByte(text[i + 1]);
            if (!n.wholeWordOnly || wordEnds)
                best = {i + 1, n.number};
        }
        return best;
    }

    int numberOf(std::string_view word) const
    {
        std::size_t node = 0;
        for (char c : word) {
            node = child(node, static_cast<unsigned char>(c));
            if (node == 0)
                return 0;
        }
        // A word that ends partway down a mnemonic lands on a node with number 0 unless that
        // prefix is itself an entry.
        return m_nodes[node].number;
    }

private:
    struct Node
    {
        // Each pair maps one next byte to the index of its node in m_nodes.
        std::vector<std::pair<unsigned char, std::size_t>> children;
        int number = 0;
        bool wholeWordOnly = false;   // a stem, known only as a word of its own
    };

    std::size_t child(std::size_t node, unsigned char c) const
    {
        for (const auto &[byte, index] : m_nodes[node].children)
            if (byte == c)
                return index;
        return 0;
    }

    void add(std::string_view form, int number, bool stem)
    {
        std::size_t node = 0;
        for (char c : form) {
            std::size_t next = child(node, static_cast<unsigned char>(c));
            if (next == 0) {
                next = m_nodes.size();
                // The reference into m_nodes is used before emplace_back, which may reallocate the
                // vector.
                m_nodes[node].children.emplace_back(static_cast<unsigned char>(c), next);
                m_nodes.emplace_back();
            }
            node = next;
        }
        Node &end = m_nodes[node];
        // The first row of a mnemonic is its entry; a full mnemonic wins over a stem.
        if (end.number == 0 || (end.wholeWordOnly && !stem)) {
            // A later row with the same typed form leaves the entry alone; a stem stored earlier
            // is replaced when a row spells it as a full mnemonic, which also clears
            // wholeWordOnly.
            end.number = number;
            end.wholeWordOnly = stem;
        }
    }

    std::vector<Node> m_nodes;
};

const Trie &trie()
{
    // A function-local static, built at the first call and shared by all later ones.
    static const Trie built;
    return built;
}

} // namespace

Match longestAt(const unsigned char *text, std::size_t available)
{
    return trie().longestAt(text, available);
}

int numberOfWord(std::string_view word)
{
    return trie().numberOf(word);
}

bool carriesComma(int commandNumber)
{
    const CommandEntry *entry = findCommand(commandNumber);
    if (!entry)
        return false;
    const std::string_view mnemonic(entry->mnemonic);
    // Reads the catalogue spelling, since the trie holds the forms with the separator stripped.
    return mnemonic.size() > 1 && mnemonic.back() == ',';
}

} // namespace scenario::catalogue
