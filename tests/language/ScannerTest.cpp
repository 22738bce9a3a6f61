// The scanner of the scenario language: the tokens of a table of lines (in
// code page 932 and in the editor's UTF-8 alike), resuming at line starts,
// the symbols of a text and what is being typed at a place.
#include "Completion.h"
#include "Scanner.h"
#include "Symbols.h"

#include "Codec.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

using namespace scenario;

// One letter per token, so that a line's expected tokens read under it.
char letterOf(Token token)
{
    // Position k holds the letter for the Token whose value is k, so the string's order must
    // follow the enum's order.
    static const char letters[] = ".cKuvnsmLFjrko$x";
    // sizeof counts the closing NUL, hence the +1. A Token added without a letter stops the build
    // here instead of reading past the table.
    static_assert(sizeof letters == std::size_t(Token::Count) + 1);
    return letters[std::size_t(token)];
}

// Turns a UTF-8 source literal into code page 932 bytes through QString, so each case can be run
// in both encodings.
std::string cp932Of(const char *utf8)
{
    return cp932::encode(QString::fromUtf8(utf8)).toStdString();
}

// In UTF-8 only continuation bytes have the top bits 10, so one byte decides. In code page 932 a
// trail byte can look like ASCII (0x5C), so the loop walks from the text's start: two bytes on a
// lead byte in 0x81–0x9F or 0xE0–0xFC, one otherwise. Offset i starts a character only if the walk
// lands on it exactly. For 表A (0x95 0x5C 0x41), k goes 0→2→3, so offset 1 is not a start and
// offset 2 is.
bool startsCharacter(const std::string &text, std::size_t i, Encoding encoding)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    if (encoding == Encoding::Utf8)
        return (byte(i) & 0xC0) != 0x80;
    std::size_t k = 0;
    while (k < i)
        k += ((byte(k) >= 0x81 && byte(k) <= 0x9F) || (byte(k) >= 0xE0 && byte(k) <= 0xFC)) ? 2 : 1;
    return k == i;
}

// The token letters of each character of a text.
std::string lettersOf(const std::string &text, Encoding encoding)
{
    // Token::Count marks a slot the scanner never wrote. Such a slot prints as '?', so an expected
    // string also catches characters that were left untagged.
    std::vector<Token> tokens(text.size(), Token::Count);
    // The array has one slot per byte of the text.
    scanTokens(text, ScanState(), encoding, tokens.data());
    std::string letters;
    // Only a character's first byte adds a letter. A multi-byte character such as は therefore
    // shows as one letter in both encodings, and one expected string serves UTF-8 and code page
    // 932 alike.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (startsCharacter(text, i, encoding))
            letters += tokens[i] == Token::Count ? '?' : letterOf(tokens[i]);
    return letters;
}

TEST(ScenarioScanner, EachLineGivesItsTokens)
{
    const struct
    {
        const char *line;
        const char *tokens;
    } cases[] = {
        // A word is a command only at a statement's beginning.
        {"CF X+8,Y+8,W,H,C:", "KK.vonovonovovovo"},
        {"!G:G*36+G/2!", "ovovonnovono"},
        {"!GAMEDIR:1!", "ovvvvvvvono"},
        {"{X>RND:", "ovovvvo"},
        // Digits inside names belong to the name; 0x10 is one number.
        {"!D01:V1!", "ovvvovvo"},
        {"@L10:", "jjjjj"},
        {"$L10$'はい'$", "$$$$$mmmm$"},
        {"!x:0x10!", "ovonnnno"},
        // Comments, and quotes inside strings.
        {"// note", "ccccccc"},
        {"CB 1:// c", "KK.nocccc"},
        {"MT \"a\\\"b\":", "KK.sssssso"},
        {"'a;b//c/*d'A", "mmmmmmmmmmmK"},
        // A and R after a message are commands.
        {"'こんにちは'A", "mmmmmmmK"},
        {"'x'R", "mmmK"},
        {"'x'A R", "mmmK.K"},
        // Jumps, calls, returns, keywords.
        {"\\l:", "jjj"},
        {"~f 1:", "jj.no"},
        {"&#x.adv:", "jjjjjjjj"},
        {"%#x.adv:", "jjjjjjjj"},
        {"\\0:", "rrr"},
        {"%0:", "rrr"},
        {"~0, 1:", "rro.no"},
        {"~~V:", "oovo"},
        {"const word C1 = 1, C2 = 2:", "kkkkk.kkkk.vv.o.no.vv.o.no"},
        {"} else if {X=1:", "o.kkkk.kk.ovono"},
        {"} else { A", "o.kkkk.o.K"},
        {"*start:", "LLLLLLL"},
        {"  *場面_1: A", "..LLLLLL.K"},
        {"**func a,b:", "FFFFFF.vovo"},
        {"a*b:", "uovo"},
        {"<@X<10: A >", "oovonno.K.o"},
        {"<I,1,10,1,1:", "ovononnonono"},
        {"$L2$いいえ$", "$$$$mmm$"},
        // Commands as the catalogue writes them.
        {"CB0,0,640,480,0:", "KKnononnnonnnono"},
        {"LL 0,1,2:", "KKKKonono"},
        {"ZZ13,5:", "KKKKono"},
        {"grCopyStretch 1:", "KKKKKKKKKKKKK.no"},
        {"mygrBlt 1:", "uuuuuuu.no"},
        {"dec var:", "KKK.vvvo"},
        {"\t~FS 1,2:", ".KKK.nono"},
        {"/* a */ G 2:", "ccccccc.K.no"},
        {"x /* open", "u.ccccccc"},
        // A half-typed line: an unclosed string ends with its line.
        {"MT \"abc", "KK.ssss"},
    };
    // Each case must give identical letters when scanned as written in UTF-8 and after conversion
    // to code page 932.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lettersOf(c.line, Encoding::Utf8), c.tokens);
        EXPECT_EQ(lettersOf(cp932Of(c.line), Encoding::ShiftJis), c.tokens);
    }
}

TEST(ScenarioScanner, ASecondByteOfBackslashIsPartOfItsCharacter)
{
    // 表 is 0x95 0x5C in code page 932, 能 is 0x94 0x5C.
    const struct
    {
        const char *line;
        const char *tokens;
    } cases[] = {
        {"MT \"表\":", "KK.ssso"},
        {"'能'A", "mmmK"},
        {"*表示:", "LLLL"},
        {"@表:", "jjj"},
        {"!表:1!", "ovono"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string cp932 = cp932Of(c.line);
        // Confirms the conversion really produced a 0x5C byte. Without it the case would not test
        // a trail byte that equals a backslash, which must not be read as a jump or escape sign.
        ASSERT_NE(cp932.find('\\'), std::string::npos);
        EXPECT_EQ(lettersOf(cp932, Encoding::ShiftJis), c.tokens);
    }
    // A byte that is no character stands apart.
    EXPECT_EQ(lettersOf("\xff" "A", Encoding::ShiftJis), "xK");
}

TEST(ScenarioScanner, StatementsRunOverLinesAndAHalfTypedLineEndsItsOwn)
{
    const struct
    {
        const char *text;
        const char *tokens;
    } cases[] = {
        // Values after a "," go on on the next line: W, H, C stay names.
        {"CF 0,0,\r\n W,H,C:", "KK.nono...vovovo"},
        // A line that could end its values without ":" is being typed: the
        // next line begins a statement.
        {"CF 0,0\nCB 1:", "KK.non.KK.no"},
        {"!A:1\nG 2:", "ovon.K.no"},
        {"/* a\nb */ A", "cccc.cccc.K"},
        {"MT \"abc\nCB 1:", "KK.ssss.KK.no"},
    };
    // Line breaks and indentation take '.', one per byte. For example, "\r\n " after "CF 0,0,"
    // gives "...", and W, H and C then scan as names ('v') continuing the values.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lettersOf(c.text, Encoding::Utf8), c.tokens);
    }
}

// Keeps each span's start and token (its length is ignored) and each line start with its state
// packed as an int. base shifts offsets, so a scan of a suffix records positions in the whole
// text's terms.
struct Recorder : ScanSink
{
    std::vector<std::pair<std::size_t, Token>> spans;
    std::vector<std::pair<std::size_t, int>> lines;
    std::size_t base = 0;
    void span(std::size_t start, std::size_t, Token token) override { spans.emplace_back(base + start, token); }
    void lineStart(std::size_t offset, const ScanState &state) override
    {
        lines.emplace_back(base + offset, state.toInt());
    }
};

TEST(ScenarioScanner, ScanningFromALineStartInItsStateGivesTheSameTokens)
{
    // Built so that line starts fall in states other than a fresh statement: values continued
    // after a trailing comma, and a block comment left open across a line break.
    const std::string text = "*l:\r\nCF 0,\r\n1,2 /* x\r\ny */ ,3,4:\r\n'はい'A\r\n{X>1: B1,1,2,3,4,5,6: }\r\n";
    Recorder whole;
    // The returned state is the one at the text's end. A text whose statements all close ends at a
    // statement start.
    const ScanState end = scan(text, ScanState(), Encoding::Utf8, whole);
    EXPECT_TRUE(end.atStatementStart());
    ASSERT_EQ(whole.lines.size(), 6u);
    for (const auto &[lineStart, bits] : whole.lines) {
        SCOPED_TRACE(lineStart);
        Recorder first;
        // Scanning only the text before a line start must end in the state the whole scan recorded
        // there. Comparing through toInt also checks that the packed int loses nothing.
        const ScanState middle = scan(std::string_view(text).substr(0, lineStart), ScanState(), Encoding::Utf8, first);
        EXPECT_EQ(middle.toInt(), bits);
        Recorder second;
        second.base = lineStart;
        // Resuming from that state with offsets shifted by lineStart, the prefix's spans followed
        // by the suffix's spans must equal the whole scan's spans exactly.
        scan(std::string_view(text).substr(lineStart), middle, Encoding::Utf8, second);
        first.spans.insert(first.spans.end(), second.spans.begin(), second.spans.end());
        EXPECT_EQ(first.spans, whole.spans);
    }
    EXPECT_TRUE(ScanState::fromInt(whole.lines[2].second).inBlockComment());
    EXPECT_FALSE(ScanState::fromInt(whole.lines[1].second).atStatementStart());
}

// Lines are counted from 0 and columns in bytes of the code page 932 text. For 引数 on "**関数 引数,
// b:", the column is 2 for "**" plus 4 for 関数 plus 1 for the space, giving 7. b then comes at 7 +
// 4 + 2 = 13.
TEST(ScenarioScanner, SymbolsNameEveryDefinitionAndUse)
{
    const std::string text = cp932Of("*開始:\r\n"
                                     "**関数 引数, b:\r\n"
                                     "  @開始: \\sub: ~関数 V1: ~FS 16:\r\n"
                                     "$表$'はい'$ ]\r\n"
                                     "&#次.adv: %#x.adv: QQ 1: const word C1 = 2:\r\n");
    const std::vector<Symbol> found = symbols(text);
    struct Expected
    {
        SymbolKind kind;
        const char *name;
        int line;
        int column;
        int commandNumber;
    };
    // The catalogue number expected for ~FS. QQ below is still a CommandWord but carries 0.
    const int fs = commandNumberOf("~FS");
    ASSERT_GT(fs, 0);
    const Expected expected[] = {
        {SymbolKind::LabelDefinition, "開始", 0, 1, 0},
        {SymbolKind::FunctionDefinition, "関数", 1, 2, 0},
        {SymbolKind::FunctionParameter, "引数", 1, 7, 0},
        {SymbolKind::FunctionParameter, "b", 1, 13, 0},
        {SymbolKind::LabelJump, "開始", 2, 3, 0},
        {SymbolKind::LabelCall, "sub", 2, 10, 0},
        {SymbolKind::FunctionCall, "関数", 2, 16, 0},
        {SymbolKind::Variable, "V1", 2, 21, 0},
        {SymbolKind::CommandWord, "~FS", 2, 25, fs},
        {SymbolKind::MenuJump, "表", 3, 1, 0},
        {SymbolKind::PageJump, "次.adv", 4, 2, 0},
        {SymbolKind::PageCall, "x.adv", 4, 12, 0},
        {SymbolKind::CommandWord, "QQ", 4, 19, 0},
        {SymbolKind::ConstantDefinition, "C1", 4, 36, 0},
    };
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        const Symbol &s = found[i];
        EXPECT_EQ(s.kind, expected[i].kind);
        EXPECT_EQ(s.name, cp932Of(expected[i].name));
        EXPECT_EQ(s.line, expected[i].line);
        EXPECT_EQ(s.column, expected[i].column);
        EXPECT_EQ(s.commandNumber, expected[i].commandNumber);
        EXPECT_EQ(text.substr(s.offset, s.length), s.name);
    }
}

TEST(ScenarioScanner, CompletionKnowsWhatIsBeingTyped)
{
    // "|" marks the place asked about.
    const struct
    {
        const char *text;
        Typing typing;
        const char *typed;
        char sign;
        const char *command;
        int argument;
        const char *variable = "";
    } cases[] = {
        {"A\r\nC|", Typing::CommandWord, "C", 0, "", 0},
        {"CB 1: gr|", Typing::CommandWord, "gr", 0, "", 0},
        {"CFX|", Typing::CommandWord, "CFX", 0, "", 0},
        {"'はい'|", Typing::CommandWord, "", 0, "", 0},
        {"~関|", Typing::FunctionName, "関", 0, "", 0},
        {"~F|", Typing::FunctionName, "F", 0, "", 0},
        {"@l|", Typing::LabelName, "l", '@', "", 0},
        {"\\|", Typing::LabelName, "", '\\', "", 0},
        {"$ab|", Typing::LabelName, "ab", '$', "", 0},
        {"&#ma|", Typing::PageName, "ma", 0, "", 0},
        {"%#|", Typing::PageName, "", 0, "", 0},
        {"CF |", Typing::Argument, "", 0, "CF", 0},
        {"CF X+8,Y|", Typing::Argument, "", 0, "CF", 1, "Y"},
        {"CF (1,2),3,|", Typing::Argument, "", 0, "CF", 2},
        {"B1,|", Typing::Argument, "", 0, "B1", 0},
        {"B1,1,4|", Typing::Argument, "", 0, "B1", 1},
        {"MT \"a,b|", Typing::Argument, "", 0, "MT", 0},
        {"~f 1,|", Typing::Argument, "", 0, "~f", 1},
        {"CF 0,0,\r\n 640,|", Typing::Argument, "", 0, "CF", 3},
        {"; CF |", Typing::Nothing, "", 0, "", 0},
        {"'CF |", Typing::Nothing, "", 0, "", 0},
        {"CF 1,2,3,4,5: |", Typing::CommandWord, "", 0, "", 0},
        {"!X:|", Typing::Nothing, "", 0, "", 0},
        // A variable being typed in values and expressions.
        {"CF X+8,Yp|", Typing::Argument, "", 0, "CF", 1, "Yp"},
        {"!X:cn|", Typing::Expression, "", 0, "", 0, "cn"},
        {"{得点|", Typing::Expression, "", 0, "", 0, "得点"},
        {"<i, 0, MA|", Typing::Expression, "", 0, "", 0, "MA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = cp932Of(c.text);
        // '|' is found after conversion, so at is a byte offset into the code page 932 text. The
        // marker is removed before asking.
        const std::size_t at = text.find('|');
        text.erase(at, 1);
        const CompletionContext context = completionAt(text, at, ScanState(), Encoding::ShiftJis);
        EXPECT_EQ(context.typing, c.typing);
        EXPECT_EQ(context.typed, cp932Of(c.typed));
        if (c.typing != Typing::Nothing)
            EXPECT_EQ(context.wordStart + context.typed.size(), at);
        EXPECT_EQ(context.sign, c.sign);
        EXPECT_EQ(context.command, c.command);
        // Commas inside parentheses do not count: "CF (1,2),3,|" is index 2. Counting also runs
        // over a line break: "CF 0,0,\r\n 640,|" is index 3. The comma right after B1 ends the
        // command word, so "B1,|" is index 0.
        EXPECT_EQ(context.argumentIndex, c.argument);
        EXPECT_EQ(context.variable, cp932Of(c.variable));
        if (!context.variable.empty())
            EXPECT_EQ(context.variableStart + context.variable.size(), at);
        // A command number is expected exactly for arguments of catalogue commands. Arguments of a
        // function call such as "~f 1,|" carry none.
        EXPECT_EQ(context.commandNumber != 0, c.typing == Typing::Argument && c.command[0] != '~');
    }
}

TEST(ScenarioScanner, CatalogueWordsCompleteAndInsertAsTheDialogWrites)
{
    std::vector<std::string> words;
    // Numbers come back in the order shown: "ZZ1" matches itself and ZZ10, ZZ13 and ZZ14, and no
    // other ZZ1 command. A pattern with '?' matches nothing.
    for (int number : commandsStartingWith("ZZ1"))
        words.emplace_back(typedMnemonic(number));
    EXPECT_EQ(words, (std::vector<std::string>{"ZZ1", "ZZ10", "ZZ13", "ZZ14"}));
    EXPECT_EQ(commandsStartingWith("SX").size(), 1u);
    EXPECT_TRUE(commandsStartingWith("Q?").empty());

    // What follows the word on insertion differs by command: a space, a comma, nothing, or a
    // colon.
    EXPECT_EQ(insertionText(commandNumberOf("CF")), "CF ");
    EXPECT_EQ(insertionText(commandNumberOf("B1")), "B1,");
    EXPECT_EQ(insertionText(commandNumberOf("~FS")), "~FS ");
    EXPECT_EQ(insertionText(commandNumberOf("A")), "A");
    EXPECT_EQ(insertionText(commandNumberOf("TOC")), "TOC:");
    EXPECT_EQ(insertionText(commandNumberOf("grBlt")), "grBlt ");
}

} // namespace
