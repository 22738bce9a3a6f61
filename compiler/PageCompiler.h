#pragma once

#include "Project.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// One page of a project, compiled in one of the two passes: the first only
// learns the names the project defines (variables by their first
// assignment, constants, functions) and finds the errors of form; the second
// writes the page's bytes, resolves its labels and tells what is undefined.
namespace scompiler {

// A text as it will be written: its bytes, and where a character given by
// its code stands ("<0x8140>"), which is written as it stands, never compacted.
struct Text
{
    std::string bytes;
    std::vector<std::size_t> codesAt;
};

// An operator between two operands, and what it writes after them.
struct BinaryOperator
{
    std::string_view spelling;
    std::string_view code;
};

class PageCompiler
{
public:
    PageCompiler(Project &project, std::size_t page, int pass);

    void run();

    // The page, header included; its (line, address) pairs and the labels
    // that are called with "\" (for the debug symbols).
    const std::string &bytes() const { return m_out; }
    std::string &bytes() { return m_out; }
    const std::vector<std::pair<uint32_t, uint32_t>> &lineTable() const { return m_lines; }
    std::vector<std::pair<std::string, uint32_t>> calledLabels() const;

private:
    struct Failure
    {
        std::size_t place;
        std::string message;
        bool needsProject = false;
    };
    struct LabelUse
    {
        std::size_t offset;
        std::string name;
        std::size_t place;
    };

    // Reading.
    [[noreturn]] void fail(std::size_t place, std::string message) const;
    // A name no page defines.
    [[noreturn]] void failUndefined(std::size_t place, std::string message) const;
    unsigned char at(std::size_t i) const { return i < m_size ? m_text[i] : 0; }
    bool atEnd() const { return m_at >= m_size; }
    void skipBlanks();
    std::size_t blockCommentEnd(std::size_t open) const;
    void expect(char c);
    bool accept(char c);
    std::size_t characterLength(std::size_t i) const;
    std::string labelName();
    std::string identifier();
    std::string lowerWord();
    bool wordFollows(std::string_view word) const;
    uint32_t numberLiteral();
    uint32_t signedDigits(int base);
    int64_t saturatedDigits(int base, bool negative);
    bool numberStarts() const;

    // Writing.
    uint32_t address() const { return uint32_t(m_out.size()); }
    void put(unsigned char b) { m_out.push_back(char(b)); }
    void put32(uint32_t v);
    void patch32(std::size_t offset, uint32_t v);
    std::size_t placeholder32();

    // Statements.
    void block(char closer, int depth);
    void statement(int depth);
    void recover(std::size_t start, std::size_t failedAt);
    void offerLine();
    void message();
    void assignment();
    void conditional(int depth);
    void closePending();
    void loop(int depth);
    void forLoop(int depth);
    void whileLoop(int depth);
    void labelOrFunction();
    void functionDefinition();
    void jump();
    void labelCall();
    void pageJump(unsigned char op);
    void functionCall();
    void menuItem(int depth);
    void menuShow();
    void dataAddress();
    void labelData();
    void stringData();
    void numberData();
    void upperCommand();
    void lowerStatement(int depth);
    void constants();
    void pragma();
    void commandG();
    void subCommand(const std::string &name, const std::string &bytes);
    void arguments(std::string_view kinds, bool leadingNumberRead);
    void argument(char kind);

    // Values.
    void expression();
    void binary(std::size_t level);
    const BinaryOperator *readOperator(const std::vector<BinaryOperator> &level);
    void primary();
    void putNumber(uint32_t n);
    void variableReference(const std::string &name, std::size_t place);
    void variableArgument();
    int variableNumber(const std::string &name, std::size_t place);
    void createVariable(const std::string &name, std::size_t place);
    void noteLabelName(const std::string &name);
    void labelReference(const std::string &name, std::size_t place);
    void functionReference(const std::string &name);
    int pageOf(const std::string &name) const;

    // Text.
    void text(char kind);
    Text quotedText();
    Text bareText();
    void putCharacters(const Text &text, bool compact);
    bool codeCharacter(Text &into);
    void takeCharacter(Text &into);

    void finishPage();
    void told(std::size_t place, std::string message, bool warning = false, bool needsProject = false);
    std::pair<int, int> lineAndColumn(std::size_t place) const;

    Project &m_project;
    std::size_t m_page;
    int m_pass;
    Version m_version;
    std::string m_source;   // the text with a final line break, as the compiler reads it
    const unsigned char *m_text;
    std::size_t m_size;
    std::size_t m_at = 0;
    std::vector<std::size_t> m_lineStarts;
    // The line as the open compiler counts it for __LINE__ and the debug
    // symbols: only line breaks read as blanks count, not those inside
    // block comments, strings or messages.
    int m_countedLine = 1;

    std::string m_out;
    std::unordered_map<std::string, uint32_t> m_labels;
    std::unordered_map<std::string, int> m_labelLines;
    std::vector<LabelUse> m_labelUses;
    std::unordered_set<std::string> m_called;
    // Every label name of the page by its first appearance, defined or used:
    // the order in which the debug symbols list the called ones.
    std::unordered_set<std::string> m_labelsSeen;
    std::vector<std::string> m_labelsInOrder;
    std::vector<std::pair<std::size_t, std::size_t>> m_pending;  // 3.5 "{": offset, place
    std::vector<std::pair<uint32_t, uint32_t>> m_lines;
};

} // namespace scompiler
