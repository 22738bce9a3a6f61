/*
 * Works out what is being typed at an offset by running the shared walker over the text before
 * that offset with a StatementTracker sink, then reading what the tracker kept about the current
 * statement. The tracker notes each statement's first and latest spans and, once a command word or
 * function call is reported, counts commas outside brackets to give the argument index.
 * completionAt rules out comments and open quotes, then tries a lone name token, an all-letter
 * statement, command arguments, a variable in an expression and a bare statement start, in that
 * order. The remaining functions read catalogue rows for listing and inserting commands.
 */
#include "Completion.h"

#include "Catalogue.h"
#include "CommandBlank.h"
#include "CommandTable.h"
#include "Walker.h"

#include <algorithm>

namespace scenario {

namespace {

struct Span
{
    std::size_t start = 0;
    std::size_t end = 0;
    Token token = Token::Blank;
};

// Follows the statement that the walk is in: its first token and, in a
// command's values, the command and which value.
struct StatementTracker : walk::NullSink
{
    std::string_view text;
    std::size_t statement = std::string_view::npos;
    Span first;
    Span last;
    bool firstSeen = false;
    std::string command;
    int commandNumber = 0;
    int argument = 0;
    // Nesting of "(" and "["; commas count only at depth 0, so in "CF X,(A,B),Y" the offset after
    // the last comma is argument 2.
    int depth = 0;

    // Everything is reset per statement, so at the end of the walk only the statement holding the
    // offset remains.
    void statementStart(std::size_t at)
    {
        statement = at;
        firstSeen = false;
        command.clear();
        commandNumber = 0;
        argument = 0;
        depth = 0;
    }
    void span(std::size_t start, std::size_t length, Token token)
    {
        last = {start, start + length, token};
        // Only a span beginning exactly where the statement begins is its first token, and only
        // once per statement.
        if (statement != std::string_view::npos && !firstSeen && start == statement) {
            first = last;
            firstSeen = true;
        }
        // Operators are counted only after a command word or function call has been reported.
        if (command.empty() || token != Token::Operator)
            return;
        switch (text[start]) {
        case ',':
            if (depth == 0)
                ++argument;
            break;
        case '(':
        case '[':
            ++depth;
            break;
        case ')':
        case ']':
            // An unmatched closer leaves depth at 0 rather than negative.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    void symbol(SymbolKind kind, std::size_t start, std::size_t length, int, int, int number)
    {
        if (kind != SymbolKind::CommandWord && kind != SymbolKind::FunctionCall)
            return;
        const std::size_t end = start + length;
        // command runs from the statement's start to the end of the reported name, as "~FS".
        command = std::string(text.substr(statement, end - statement));
        commandNumber = number;
        // Starting at -1 for a mnemonic that carries its comma keeps the comma spelled as part of
        // the word from counting as a boundary.
        argument = catalogue::carriesComma(number) ? -1 : 0;
    }
};

bool allWordBytes(std::string_view word)
{
    // True only for a non-empty run that starts with a letter and holds only letters and digits,
    // as walk::isLetter and walk::isDigit judge them.
    if (word.empty() || !walk::isLetter(static_cast<unsigned char>(word.front())))
        return false;
    for (char c : word)
        if (!walk::isLetter(static_cast<unsigned char>(c)) && !walk::isDigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

CompletionContext typing(Typing what, std::string_view text, std::size_t wordStart, std::size_t offset)
{
    CompletionContext context;
    context.typing = what;
    context.wordStart = wordStart;
    // typed is the text from wordStart up to offset, so wordStart must not lie past offset.
    context.typed = std::string(text.substr(wordStart, offset - wordStart));
    return context;
}

// The name being typed as the statement's only token so far; Nothing when
// that token is no name.
CompletionContext nameTyped(const StatementTracker &s, std::string_view text, std::size_t offset)
{
    const std::size_t at = s.first.start;
    const char sign = text[at];
    const Token token = s.first.token;
    // A '~' before a catalogue command or a jump means a function name, which starts after the
    // sign.
    if ((token == Token::Command || token == Token::Jump) && sign == '~')
        return typing(Typing::FunctionName, text, at + 1, offset);
    if (token == Token::Command || token == Token::UnknownCommand || token == Token::Keyword)
        return typing(Typing::CommandWord, text, at, offset);
    // The page name starts two bytes in, after the sign and the '#'.
    if (token == Token::Jump && (sign == '&' || sign == '%'))
        return typing(Typing::PageName, text, at + 2, offset);
    // A menu item stays open while it is only the '$' or its last byte is no '$': "$ab" offers
    // labels, "$ab$" does not.
    const bool openMenuItem = token == Token::MenuItem && (offset - at == 1 || text[offset - 1] != '$');
    if ((token == Token::Jump && (sign == '@' || sign == '\\')) || openMenuItem) {
        CompletionContext context = typing(Typing::LabelName, text, at + 1, offset);
        context.sign = sign;
        return context;
    }
    return {};
}

} // namespace

CompletionContext completionAt(std::string_view text, std::size_t offset, const ScanState &from,
                               Encoding encoding)
{
    // An offset past the end is clamped to the text's size.
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    StatementTracker s;
    s.text = text;
    // Walking only the text before the offset leaves the tracker on the statement that holds the
    // offset and gives the state there.
    const int state = walk::Walker<StatementTracker>(before, from.toInt(), encoding, s).run();
    if (state & walk::kBlockComment)
        return {};
    // lastReaches means the latest token ends exactly at the offset; at offset 0 nothing has been
    // typed.
    const bool lastReaches = s.last.end == offset && offset > 0;
    if (lastReaches && s.last.token == Token::Comment)
        return {};
    if (lastReaches && (s.last.token == Token::Message || s.last.token == Token::String)) {
        // Inside quotes that close only later, or not at all.
        walk::NullSink none;
        const walk::Walker<walk::NullSink> whole(text, 0, encoding, none);
        const unsigned char quote = static_cast<unsigned char>(text[s.last.start]);
        const std::size_t end = whole.quotedEnd(s.last.start, quote);
        // The quote is open when its end lies past the offset, when it holds only the opening
        // byte, or when its last byte is not the quote.
        const bool open = end > offset || end == s.last.start + 1 || text[end - 1] != char(quote);
        // An open message always blocks completion; an open string blocks it only outside a
        // command's arguments.
        if (open && (s.last.token == Token::Message || walk::contextOf(state) != walk::Arguments))
            return {};
    }
    const int context = walk::contextOf(state);
    // A name is being typed only while the statement's first token is also the one the offset
    // touches.
    if (s.firstSeen && lastReaches && s.first.start == s.last.start)
        if (CompletionContext name = nameTyped(s, text, offset); name.typing != Typing::Nothing)
            return name;
    // The walker may already read a longer word as a command followed by values, so a statement
    // that is so far one run of letters and digits is still offered as a command word.
    if (s.statement != std::string_view::npos && context == walk::Arguments && lastReaches
        && allWordBytes(text.substr(s.statement, offset - s.statement)))
        return typing(Typing::CommandWord, text, s.statement, offset);   // "CFX": still one word being typed
    const bool typingVariable = lastReaches && s.last.token == Token::Variable;
    auto withVariable = [&](CompletionContext found) {
        // variableStart is the start of the touched variable token, or the offset itself, which
        // leaves variable empty.
        found.variableStart = typingVariable ? s.last.start : offset;
        found.variable = std::string(text.substr(found.variableStart, offset - found.variableStart));
        return found;
    };
    if (!s.command.empty() && context == walk::Arguments) {
        CompletionContext found;
        found.typing = Typing::Argument;
        found.wordStart = offset;
        found.command = s.command;
        found.commandNumber = s.commandNumber;
        // The clamp turns the -1 of a comma-carrying mnemonic into argument 0.
        found.argumentIndex = std::max(0, s.argument);
        return withVariable(found);
    }
    // A variable outside command arguments is completed as an expression only in these contexts.
    if (typingVariable
        && (context == walk::Assignment || context == walk::Condition || context == walk::Loop
            || context == walk::Arguments)) {
        CompletionContext found;
        found.typing = Typing::Expression;
        found.wordStart = offset;
        return withVariable(found);
    }
    // At a statement start a command word is offered from the offset with nothing typed, when the
    // offset touches no token or only a blank, operator, message or command.
    if (ScanState::fromInt(state).atStatementStart()
        && (!lastReaches || s.last.token == Token::Blank || s.last.token == Token::Operator
            || s.last.token == Token::Message || s.last.token == Token::Command))
        return typing(Typing::CommandWord, text, offset, offset);
    return {};
}

std::string_view typedMnemonic(int commandNumber)
{
    const CommandEntry *entry = findCommand(commandNumber);
    if (!entry)
        return {};
    std::string_view form(entry->mnemonic);
    // Strips the separator as the trie's typed form does, so words and numbers agree between the
    // two.
    if (form.size() > 1 && (form.back() == ',' || form.back() == ':'))
        form.remove_suffix(1);
    return form;
}

std::vector<int> commandsStartingWith(std::string_view prefix)
{
    std::vector<int> found;
    std::vector<std::string_view> seen;
    for (int number = FirstCommandNumber; number <= LastCommandNumber; ++number) {
        const std::string_view mnemonic = typedMnemonic(number);
        if (mnemonic.substr(0, prefix.size()) != prefix)
            continue;
        // Several rows can share a typed mnemonic; only the first number is kept for each, and an
        // empty prefix matches every row.
        if (std::find(seen.begin(), seen.end(), mnemonic) != seen.end())
            continue;
        seen.push_back(mnemonic);
        found.push_back(number);
    }
    return found;
}

int commandNumberOf(std::string_view word)
{
    return catalogue::numberOfWord(word);
}

std::string insertionText(int commandNumber)
{
    const CommandEntry *entry = findCommand(commandNumber);
    if (!entry)
        return {};
    const std::string_view mnemonic(entry->mnemonic);
    if (entry->paramCount == 0)
        return std::string(mnemonic == "A:" || mnemonic == "R:" ? mnemonic.substr(0, 1) : mnemonic);
    // The values follow as they are typed; where the first would run into
    // the word, the blank comes with it.
    std::string text(mnemonic);
    // A following 'a' stands for the first value that will be typed after the word.
    if (commandblank::needsBlank(mnemonic, U'a'))
        text += ' ';
    return text;
}

} // namespace scenario
