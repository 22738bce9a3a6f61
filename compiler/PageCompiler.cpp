/*
 * Compiles one page of source into its bytes. The constructor copies the text with an added line
 * break, indexes where lines start and writes the page header. run() then reads statements through
 * block(), writing byte codes to m_out, and finishPage() patches label addresses and the page
 * length. The same page is compiled in two passes that share a Project: pass 1 registers
 * functions, constants and variables and gives warnings, while pass 2 requires those names to
 * exist, records the line table and function uses, and resolves labels. Errors are thrown as
 * Failure, caught in block(), told, and reading resumes on a following line.
 */
#include "PageCompiler.h"

#include "Commands.h"
#include "Messages.h"
#include "Sjis.h"

#include <algorithm>
#include <cstring>

namespace scompiler {

namespace {

// Blocks may nest this deep; deeper is refused rather than overflowing.
constexpr int kMaxDepth = 100000;
// The largest variable number an expression can hold.
constexpr int kMaxVariable = 16383;

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool isAlpha(unsigned char c) { return isUpper(c) || isLower(c); }
// Any byte from 0x80 up can start a name, so Shift-JIS characters act as letters. Callers exclude
// the full-width blank 0x81 0x40 themselves.
bool isNameStart(unsigned char c) { return isAlpha(c) || c == '_' || c == '.' || c >= 0x80; }
bool isNamePart(unsigned char c) { return isNameStart(c) || isDigit(c); }
bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// A label runs up to a blank, '$', ',', ';', ':' or a zero byte, so other punctuation and
// Shift-JIS characters belong to it.
bool isLabelEnd(unsigned char c) { return isBlank(c) || c == '$' || c == ',' || c == ';' || c == ':' || c == 0; }
int hexValue(unsigned char c)
{
    return isDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

// hexValue accepts any hex digit, so the base limit is checked here: '8' in base 2 or 'a' in base
// 10 gives -1.
int digitValue(unsigned char c, int base)
{
    const int value = hexValue(c);
    return value < base ? value : -1;
}

// Double-byte characters of the entry go through sjis::pageForm, with '?' when it gives none. Any
// '/' becomes '\\', and single bytes that are neither ASCII nor writable become '?'. The layout is
// the version's magic at 0, the header length at 4, bytes 8 to 11 left for finishPage, the page
// index at 12, the name length as 16 bits at 16, and the name at 18.
std::string headerOf(const Source &source, std::size_t page, Version version)
{
    std::string name;
    for (std::size_t i = 0; i < source.entry.size(); ++i) {
        const auto b = static_cast<unsigned char>(source.entry[i]);
        if (sjis::isLead(b) && i + 1 < source.entry.size()) {
            uint16_t written = 0;
            if (sjis::pageForm(uint16_t(b << 8 | static_cast<unsigned char>(source.entry[i + 1])), written)) {
                name += char(written >> 8);
                name += char(written & 0xFF);
            } else {
                name += '?';
            }
            ++i;
        } else if (b < 0x80 || sjis::isWritableSingle(b)) {
            name += b == '/' ? '\\' : char(b);
        } else {
            name += '?';
        }
    }
    // Rounded up to a multiple of 16: a 5-byte name gives (18 + 5 + 15) / 16 * 16 = 32 bytes,
    // zero-padded.
    const std::size_t length = (18 + name.size() + 15) / 16 * 16;
    std::string header(length, '\0');
    std::memcpy(header.data(), magicOf(version), 4);
    const auto put32 = [&header](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + std::size_t(i)] = char(v >> (8 * i));
    };
    put32(4, uint32_t(length));
    put32(12, uint32_t(page));
    header[16] = char(name.size() & 0xFF);
    header[17] = char(name.size() >> 8);
    std::memcpy(header.data() + 18, name.data(), name.size());
    return header;
}

} // namespace

// The added line break means every line, the last included, ends with '\n'. m_text points into
// m_source, so m_source must not change after this.
PageCompiler::PageCompiler(Project &project, std::size_t page, int pass)
    : m_project(project), m_page(page), m_pass(pass), m_version(project.version),
      m_source(project.sources[page].text + '\n'),
      m_text(reinterpret_cast<const unsigned char *>(m_source.data())), m_size(m_source.size())
{
    // Entry k is the offset where line k + 1 starts; lineAndColumn searches these.
    m_lineStarts.push_back(0);
    for (std::size_t i = 0; i < m_size; ++i)
        if (m_text[i] == '\n')
            m_lineStarts.push_back(i + 1);
    m_out = headerOf(project.sources[page], page, m_version);
}

void PageCompiler::run()
{
    block(0, 0);
    finishPage();
}

// Returns labels that were both called with '\' and defined on this page, in the order their names
// were first seen. A label that is called but never defined is left out.
std::vector<std::pair<std::string, uint32_t>> PageCompiler::calledLabels() const
{
    std::vector<std::pair<std::string, uint32_t>> called;
    for (const std::string &name : m_labelsInOrder) {
        const auto label = m_labels.find(name);
        if (m_called.count(name) && label != m_labels.end())
            called.emplace_back(name, label->second);
    }
    return called;
}

// ---------------------------------------------------------------- reading

void PageCompiler::fail(std::size_t place, std::string message) const
{
    // Every Failure thrown while reading a statement is caught by the innermost block(), which
    // tells it and recovers.
    throw Failure{place, std::move(message)};
}

void PageCompiler::failUndefined(std::size_t place, std::string message) const
{
    // Same as fail, with the third field set; told() passes it on as needsProject.
    throw Failure{place, std::move(message), true};
}

std::pair<int, int> PageCompiler::lineAndColumn(std::size_t place) const
{
    const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), place);
    const std::size_t line = std::size_t(next - m_lineStarts.begin());
    return {int(line), int(place - m_lineStarts[line - 1]) + 1};
}

void PageCompiler::told(std::size_t place, std::string message, bool warning, bool needsProject)
{
    const auto [line, column] = lineAndColumn(place);
    m_project.tell({m_page, line, column, std::move(message), warning, needsProject}, m_pass);
}

std::size_t PageCompiler::characterLength(std::size_t i) const
{
    // A lead byte in the last position counts as one byte.
    return sjis::isLead(at(i)) && i + 1 < m_size ? 2 : 1;
}

// Skips ASCII blanks, the full-width blank 0x81 0x40, line comments from ';' or "//", and block
// comments. Line breaks read as ASCII blanks are added to m_countedLine. A line comment stops
// before its '\n', so that break is still counted on the next turn.
void PageCompiler::skipBlanks()
{
    while (m_at < m_size) {
        const unsigned char c = m_text[m_at];
        if (isBlank(c)) {
            m_countedLine += c == '\n' ? 1 : 0;
            ++m_at;
        } else if (c == 0x81 && at(m_at + 1) == 0x40) {
            m_at += 2;
        } else if (c == ';' || (c == '/' && at(m_at + 1) == '/')) {
            while (m_at < m_size && m_text[m_at] != '\n')
                ++m_at;
        } else if (c == '/' && at(m_at + 1) == '*') {
            const std::size_t end = blockCommentEnd(m_at);
            if (end == std::string::npos)
                fail(m_at, messages::kUnfinishedComment);
            m_at = end;
        } else {
            return;
        }
    }
}

// Past the "*/" that ends the block comment opened at the place, as the
// open compiler finds it: reading the text as UTF-8, a "*" that is not
// followed by "/" takes the next two bytes with it, so that "**/" or
// "* */" ends nothing and "*** */" does.
std::size_t PageCompiler::blockCommentEnd(std::size_t open) const
{
    for (std::size_t i = open + 2; i < m_size;) {
        if (m_text[i] != '*') {
            i += characterLength(i);
            continue;
        }
        if (at(i + 1) == '/')
            return i + 2;
        ++i;
        for (std::size_t taken = 0; taken < 2 && i < m_size; i += characterLength(i))
            taken += m_text[i] < 0x80 ? 1 : sjis::toUtf8(m_source.substr(i, characterLength(i))).size();
    }
    return std::string::npos;
}

void PageCompiler::expect(char c)
{
    skipBlanks();
    // A failure is reported at the character found, after the blanks.
    if (at(m_at) != static_cast<unsigned char>(c) || atEnd())
        fail(m_at, messages::expected(c));
    ++m_at;
}

bool PageCompiler::accept(char c)
{
    skipBlanks();
    // The blanks are consumed even when the character is not there.
    if (atEnd() || at(m_at) != static_cast<unsigned char>(c))
        return false;
    ++m_at;
    return true;
}

std::string PageCompiler::labelName()
{
    skipBlanks();
    const std::size_t start = m_at;
    // The scan steps by whole characters, so a trail byte is never taken as the end of the label.
    while (m_at < m_size && !isLabelEnd(m_text[m_at]))
        m_at += characterLength(m_at);
    if (m_at == start)
        fail(m_at, messages::kLabelExpected);
    // The name is returned as the raw Shift-JIS bytes.
    return m_source.substr(start, m_at - start);
}

std::string PageCompiler::identifier()
{
    skipBlanks();
    const std::size_t start = m_at;
    // Digits may not start an identifier, and a full-width blank ends one like an ASCII blank
    // does.
    if (atEnd() || !isNameStart(at(m_at)) || (at(m_at) == 0x81 && at(m_at + 1) == 0x40))
        fail(m_at, messages::kIdentifierExpected);
    while (m_at < m_size && isNamePart(m_text[m_at]) && !(m_text[m_at] == 0x81 && at(m_at + 1) == 0x40))
        m_at += characterLength(m_at);
    return m_source.substr(start, m_at - start);
}

// No blanks are skipped. The word may be empty when no letter or digit is at the place.
std::string PageCompiler::lowerWord()
{
    const std::size_t start = m_at;
    while (m_at < m_size && (isAlpha(m_text[m_at]) || isDigit(m_text[m_at])))
        ++m_at;
    return m_source.substr(start, m_at - start);
}

// Matches only a whole word: "else{" matches "else", but "elsewhere" does not. Nothing is read.
bool PageCompiler::wordFollows(std::string_view word) const
{
    if (m_size - m_at < word.size() || std::memcmp(m_text + m_at, word.data(), word.size()) != 0)
        return false;
    const unsigned char next = at(m_at + word.size());
    return !(isAlpha(next) || isDigit(next));
}

bool PageCompiler::numberStarts() const
{
    // Only a decimal digit starts a number, so "-1" is never a literal.
    return isDigit(at(m_at));
}

// A number literal as a 32-bit value, as the open compiler reads it: the
// digits are taken into 64 bits, held at the limits of that range, and the
// low 32 bits kept. After "0x" or "0b" blanks and a sign may come first
// ("0x -1" is -1) and "0x" may come again; with no digit there, the literal
// is 0 and ends after its prefix.
uint32_t PageCompiler::numberLiteral()
{
    skipBlanks();
    if (!numberStarts())
        fail(m_at, messages::kNumberExpected);
    // Or-ing in 0x20 lowercases a letter, so "0X" and "0B" also count as prefixes.
    const unsigned char prefix = at(m_at + 1) | 0x20;
    if (at(m_at) == '0' && (prefix == 'x' || prefix == 'b')) {
        m_at += 2;
        return signedDigits(prefix == 'x' ? 16 : 2);
    }
    return uint32_t(saturatedDigits(10, false));
}

// Looks ahead with i and moves m_at only once a digit is found. For "0x +" the result is 0, and
// m_at stays right after "0x" with the blank and sign unread. A repeated "0x" is skipped only when
// a hex digit follows it.
uint32_t PageCompiler::signedDigits(int base)
{
    std::size_t i = m_at;
    while (i < m_size && isBlank(m_text[i]))
        ++i;
    const bool negative = at(i) == '-';
    if (at(i) == '+' || at(i) == '-')
        ++i;
    if (base == 16 && at(i) == '0' && (at(i + 1) | 0x20) == 'x' && hexValue(at(i + 2)) >= 0)
        i += 2;
    if (digitValue(at(i), base) < 0)
        return 0;
    m_at = i;
    return uint32_t(saturatedDigits(base, negative));
}

int64_t PageCompiler::saturatedDigits(int base, bool negative)
{
    // A negative magnitude may reach 2^63, a positive one only 2^63 - 1.
    const uint64_t limit = uint64_t(INT64_MAX) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    for (int digit; (digit = digitValue(at(m_at), base)) >= 0; ++m_at) {
        const auto d = uint64_t(digit);
        // Once the next step would pass the limit, the magnitude stays at it while the remaining
        // digits are still read. For example, 99999999999999999999 stays at INT64_MAX, whose low
        // 32 bits are 0xFFFFFFFF, and 4294967296 keeps 0 in its low 32 bits.
        magnitude = magnitude > (limit - d) / uint64_t(base) ? limit : magnitude * uint64_t(base) + d;
    }
    // Negating in unsigned arithmetic: "0x-1" gives magnitude 1, which becomes -1 and is returned
    // to the caller as 0xFFFFFFFF.
    return int64_t(negative ? 0 - magnitude : magnitude);
}

// ---------------------------------------------------------------- writing

void PageCompiler::put32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        put(static_cast<unsigned char>(v >> (8 * i)));
}

// The offset must come from placeholder32(), so the four bytes already exist.
void PageCompiler::patch32(std::size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_out[offset + std::size_t(i)] = char(v >> (8 * i));
}

// Writes four zero bytes and returns where they start, for a later patch32.
std::size_t PageCompiler::placeholder32()
{
    const std::size_t offset = m_out.size();
    put32(0);
    return offset;
}

// ---------------------------------------------------------------- statements

void PageCompiler::offerLine()
{
    // The line table is built only in pass 2.
    if (m_pass != 2)
        return;
    const auto line = uint32_t(m_countedLine);
    if (m_lines.empty())
        m_lines.emplace_back(line, address());
    else if (m_lines.back().second == address())
        m_lines.back().first = line;
    else if (m_lines.back().first != line)
        m_lines.emplace_back(line, address());
}

void PageCompiler::block(char closer, int depth)
{
    // The check is made before this block's try, so an overflow is caught by the enclosing block's
    // handler.
    if (depth > kMaxDepth)
        fail(m_at, messages::kNestedTooDeep);
    // When there are too many errors the loop ends, and m_at is set to the end so that enclosing
    // blocks, which test the same condition, stop too.
    while (!m_project.tooManyErrors()) {
        const std::size_t start = m_at;
        try {
            skipBlanks();
            // Blanks are skipped first, so the line recorded is the line of the statement itself.
            offerLine();
            if (atEnd()) {
                if (closer)
                    told(m_at, closer == '$' ? messages::kUnfinishedMenuItem : messages::expected(closer));
                return;
            }
            const unsigned char c = m_text[m_at];
            if (closer && c == static_cast<unsigned char>(closer)) {
                ++m_at;
                return;
            }
            // Under System35 a '}' is a statement that closes a pending conditional, so only '>'
            // is refused there.
            const bool closes = c == '>' || (c == '}' && m_version != Version::System35);
            if (closes)
                fail(m_at, closer ? messages::expected(closer) : messages::unexpected(char(c)));
            statement(depth);
        } catch (const Failure &failure) {
            told(failure.place, failure.message, false, failure.needsProject);
            recover(start, failure.place);
            // Every error moves on to a later line at least.
            if (m_at <= start) {
                m_at = start;
                while (m_at < m_size && m_text[m_at++] != '\n') {
                }
            }
        }
    }
    m_at = m_size;
}

// After an error, the next statement read is the first of the next line
// (or of the line the error is at, when nothing before it on that line was
// read), so one mistake is told once and the rest of the page still read.
void PageCompiler::recover(std::size_t start, std::size_t failedAt)
{
    std::size_t lineStart = failedAt;
    while (lineStart > 0 && m_text[lineStart - 1] != '\n')
        --lineStart;
    std::size_t firstWord = lineStart;
    while (firstWord < failedAt && (isBlank(m_text[firstWord])))
        ++firstWord;
    // The error's line is read again only when the failed statement began on an earlier line and
    // nothing but blanks comes before the error on that line.
    std::size_t next = firstWord == failedAt && lineStart > start ? lineStart : failedAt;
    if (next == lineStart && lineStart > start) {
        m_at = next;
        return;
    }
    while (next < m_size && m_text[next] != '\n')
        ++next;
    // The min keeps m_at within the text.
    m_at = std::min(next + 1, m_size);
}

void PageCompiler::statement(int depth)
{
    const unsigned char c = m_text[m_at];
    switch (c) {
    case '\'': return message();
    case '!': return assignment();
    case '{': return conditional(depth);
    case '}': return closePending();
    case '<': return loop(depth);
    case '*': return labelOrFunction();
    case '@': return jump();
    case '\\': return labelCall();
    case '&': return pageJump(0x26);
    case '%': return pageJump(0x25);
    case '~': return functionCall();
    case '$': return menuItem(depth);
    case ']': return menuShow();
    case '#': return dataAddress();
    case '_': return labelData();
    case '"': return stringData();
    case '[': return numberData();
    case '/': // "/:" is a statement that writes nothing
        ++m_at;
        return expect(':');
    // 'A' and 'R' are written as the single byte with no arguments, so they never reach
    // upperCommand.
    case 'A':
    case 'R':
        put(c);
        ++m_at;
        return;
    default: break;
    }
    if (isUpper(c))
        return upperCommand();
    if (isLower(c))
        return lowerStatement(depth);
    // The unknown character is shown converted to UTF-8, with both bytes when it is double-byte.
    fail(m_at, messages::unknownCommand(sjis::toUtf8(m_source.substr(m_at, characterLength(m_at)))));
}

void PageCompiler::message()
{
    const std::size_t start = m_at++;
    const bool v38 = m_version == Version::System38;
    Text text;
    for (;;) {
        // An unfinished message is reported at its opening quote.
        if (atEnd())
            fail(start, messages::kUnfinishedMessage);
        unsigned char c = m_text[m_at];
        if (c == '\'') {
            ++m_at;
            break;
        }
        if (codeCharacter(text))
            continue;
        // "\c" is c itself, whatever c is; before 3.8 it must still be a
        // double-byte character.
        if (c == '\\' && m_at + 1 < m_size)
            c = m_text[++m_at];
        if (c < 0x80) {
            if (!v38)
                fail(m_at, messages::kAsciiNotAllowed);
            // The warning is given in pass 1 only, so it is told once per character, not once per
            // pass.
            if (c < 0x20 && m_pass == 1)
                told(m_at, messages::kControlCharacter, true);
        }
        takeCharacter(text);
    }
    // System38 wraps a message in 0x2F 0x21 before it and a zero byte after it. System35 writes
    // compact characters where sjis::compacted gives one.
    if (v38) {
        put(0x2F);
        put(0x21);
    }
    putCharacters(text, m_version == Version::System35);
    if (v38)
        put(0);
}

// The character at the place, into the text as it stands.
void PageCompiler::takeCharacter(Text &into)
{
    // The single byte sjis::kUnwritableSingle is refused wherever text is read.
    if (m_text[m_at] == sjis::kUnwritableSingle)
        fail(m_at, messages::kUnwritableCharacter);
    const std::size_t length = characterLength(m_at);
    into.bytes.append(m_source, m_at, length);
    m_at += length;
}

// "<N>": a character by its code, N a number of any base with blanks
// around it, always written as two bytes as they stand.
bool PageCompiler::codeCharacter(Text &into)
{
    if (at(m_at) != '<')
        return false;
    ++m_at;
    const uint32_t code = numberLiteral();
    skipBlanks();
    if (at(m_at) != '>')
        fail(m_at, messages::expected('>'));
    ++m_at;
    // codesAt records where the code starts, so putCharacters writes these two bytes unchanged.
    // "<0x8140>" gives 0x81 0x40, and a code above 0xFFFF keeps its low 16 bits: 0x12345 gives
    // 0x23 0x45.
    into.codesAt.push_back(into.bytes.size());
    into.bytes += char((code >> 8) & 0xFF);
    into.bytes += char(code & 0xFF);
    return true;
}

// Codes from "<N>" are written as they stand. Other double-byte characters go through
// sjis::pageForm and stay as they are when it gives nothing, since written starts as the code. In
// compact mode a character is written as one byte when sjis::compacted gives one. Single bytes are
// copied.
void PageCompiler::putCharacters(const Text &text, bool compact)
{
    const std::string &bytes = text.bytes;
    auto nextCode = text.codesAt.begin();
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (nextCode != text.codesAt.end() && *nextCode == i) {
            put(b);
            put(static_cast<unsigned char>(bytes[i + 1]));
            i += 2;
            ++nextCode;
            continue;
        }
        if (sjis::isLead(b) && i + 1 < bytes.size()) {
            const uint16_t code = uint16_t(b << 8 | static_cast<unsigned char>(bytes[i + 1]));
            uint16_t written = code;
            sjis::pageForm(code, written);
            const int one = compact ? sjis::compacted(written) : -1;
            if (one >= 0) {
                put(static_cast<unsigned char>(one));
            } else {
                put(static_cast<unsigned char>(written >> 8));
                put(static_cast<unsigned char>(written & 0xFF));
            }
            i += 2;
            continue;
        }
        put(b);
        ++i;
    }
}

// "!name op: expression!". The target is written to scratch space and cut out, so the operator
// byte can come before it in the output.
void PageCompiler::assignment()
{
    ++m_at;
    const std::size_t place = (skipBlanks(), m_at);
    const std::string name = identifier();
    createVariable(name, place);
    std::string target;
    {
        const std::size_t mark = m_out.size();
        variableReference(name, place);
        target = m_out.substr(mark);
        m_out.resize(mark);
    }
    skipBlanks();
    static const char kOperators[] = "+-*/%&|^";
    unsigned char op = 0x21;
    // strchr also finds the string's terminating zero, so *o and atEnd() keep a zero byte or the
    // end from counting as an operator.
    if (const char *o = std::strchr(kOperators, at(m_at)); o && !atEnd() && *o) {
        // Operators take 0x10 plus their position in kOperators: '%' is at 4, giving 0x14. Without
        // an operator the byte is 0x21.
        op = static_cast<unsigned char>(0x10 + (o - kOperators));
        ++m_at;
    }
    expect(':');
    put(op);
    m_out += target;
    expression();
    expect('!');
}

// Writes 0x7B, the condition and a placeholder for the jump taken when the condition is false.
// System35 leaves that jump on m_pending for a later '}' statement. System36 patches it after the
// block and allows no else. Other versions write a 0x40 jump over any else part, land the false
// jump just after it, and then handle "else {" or "else if {".
void PageCompiler::conditional(int depth)
{
    ++m_at;
    put(0x7B);
    expression();
    expect(':');
    const std::size_t falseJump = placeholder32();
    if (m_version == Version::System35) {
        m_pending.emplace_back(falseJump, m_at);
        return;
    }
    block('}', depth + 1);
    if (m_version == Version::System36) {
        patch32(falseJump, address());
        return;
    }
    put(0x40);
    const std::size_t endJump = placeholder32();
    patch32(falseJump, address());
    const std::size_t afterBlock = m_at;
    const int lineAfterBlock = m_countedLine;
    skipBlanks();
    // With no else, both position and line count go back to the end of the block. The blanks and
    // comments skipped here are then read again by the enclosing block, and the 0x40 jump lands on
    // the very next byte.
    if (!wordFollows("else")) {
        m_at = afterBlock;
        m_countedLine = lineAfterBlock;
        patch32(endJump, address());
        return;
    }
    m_at += 4;
    skipBlanks();
    if (wordFollows("if")) {
        m_at += 2;
        skipBlanks();
        if (at(m_at) != '{' || atEnd())
            fail(m_at, messages::expected('{'));
        conditional(depth + 1);
    } else {
        expect('{');
        block('}', depth + 1);
    }
    patch32(endJump, address());
}

// Only System35 reaches this, since other versions take '}' as the closer of a block. The most
// recent open conditional is closed first.
void PageCompiler::closePending()
{
    if (m_pending.empty())
        fail(m_at, messages::unexpected('}'));
    ++m_at;
    patch32(m_pending.back().first, address());
    m_pending.pop_back();
}

void PageCompiler::loop(int depth)
{
    ++m_at;
    skipBlanks();
    if (at(m_at) == '@') {
        ++m_at;
        whileLoop(depth);
    } else {
        forLoop(depth);
    }
}

// Layout: 0x7B at top, the condition, ':' and the exit address, then the body, and 0x3E with a
// jump back to top. The exit address points past that jump.
void PageCompiler::whileLoop(int depth)
{
    const uint32_t top = address();
    put(0x7B);
    expression();
    expect(':');
    const std::size_t end = placeholder32();
    block('>', depth + 1);
    put(0x3E);
    put32(top);
    patch32(end, address());
}

// "<var, start, a, b, c: body>". The counter is first set to start with 0x21, then 0x3C 0x00 is
// written. The loop top holds 0x3C 0x01, the exit address, the counter with 0x7F, and the three
// further expressions. The body follows, then 0x3E and a jump back to the top. The counter
// reference is written once to scratch and then copied into both places.
void PageCompiler::forLoop(int depth)
{
    const std::size_t place = (skipBlanks(), m_at);
    const std::string name = identifier();
    createVariable(name, place);
    const std::size_t mark = m_out.size();
    variableReference(name, place);
    const std::string counter = m_out.substr(mark);
    m_out.resize(mark);
    expect(',');
    put(0x21);
    m_out += counter;
    expression();
    put(0x3C);
    put(0x00);
    const uint32_t top = address();
    put(0x3C);
    put(0x01);
    const std::size_t end = placeholder32();
    m_out += counter;
    put(0x7F);
    for (int i = 0; i < 3; ++i) {
        expect(',');
        expression();
    }
    expect(':');
    block('>', depth + 1);
    put(0x3E);
    put32(top);
    patch32(end, address());
}

void PageCompiler::labelOrFunction()
{
    ++m_at;
    // Blanks are skipped, so a second '*' after them still makes a function definition.
    skipBlanks(); // "* *f:" defines a function too
    if (at(m_at) == '*') {
        ++m_at;
        return functionDefinition();
    }
    const std::string name = labelName();
    // labelName stops right after the name, so this is where the name starts.
    const std::size_t place = m_at - name.size();
    expect(':');
    noteLabelName(name);
    // A label is defined at the current address. A second definition fails, naming the line kept
    // from the first one, since emplace keeps the first entry.
    if (!m_labels.emplace(name, address()).second)
        fail(place, messages::labelRedefined(sjis::toUtf8(name), m_labelLines[name]));
    m_labelLines.emplace(name, lineAndColumn(place).first);
}

// "**name:" or "**name p1, p2:". Pass 1 registers the function with its parameters, page and
// place, and refuses a second definition. Pass 2 requires each parameter to already be a project
// variable, which needs an assignment somewhere, and records the function's address.
void PageCompiler::functionDefinition()
{
    const std::string name = labelName();
    const std::size_t place = m_at - name.size();
    std::vector<std::pair<std::string, std::size_t>> parameters;
    if (!accept(':')) {
        do {
            const std::size_t at = (skipBlanks(), m_at);
            parameters.emplace_back(identifier(), at);
        } while (accept(','));
        expect(':');
    }
    auto found = m_project.functions.find(name);
    if (m_pass == 1) {
        if (found != m_project.functions.end())
            fail(place, messages::functionRedefined(sjis::toUtf8(name)));
        Function f;
        for (const auto &p : parameters)
            f.parameters.push_back(p.first);
        f.page = m_page;
        f.definedAt = place;
        m_project.functions.emplace(name, std::move(f));
        m_project.functionOrder.push_back(name);
        return;
    }
    for (const auto &[parameter, at] : parameters)
        variableNumber(parameter, at);
    // The address is set only when page and place match the registered definition, so a refused
    // duplicate never moves it.
    if (found != m_project.functions.end() && found->second.page == m_page && found->second.definedAt == place) {
        found->second.address = address();
        found->second.placed = true;
    }
}

void PageCompiler::jump()
{
    ++m_at;
    const std::string name = labelName();
    const std::size_t place = m_at - name.size();
    expect(':');
    put(0x40);
    labelReference(name, place);
}

void PageCompiler::labelCall()
{
    ++m_at;
    skipBlanks();
    // "\0:" writes 0x5C with a zero address and notes no label.
    if (at(m_at) == '0') {
        ++m_at;
        expect(':');
        put(0x5C);
        put32(0);
        return;
    }
    const std::string name = labelName();
    const std::size_t place = m_at - name.size();
    expect(':');
    put(0x5C);
    m_called.insert(name);
    labelReference(name, place);
}

void PageCompiler::pageJump(unsigned char op)
{
    ++m_at;
    put(op);
    expression();
    expect(':');
}

void PageCompiler::functionCall()
{
    ++m_at;
    // "~~var:" writes 0x7E 0xFF 0xFF and the variable. "~0, expr:" writes 0x7E 0x00 0x00 and the
    // expression.
    if (at(m_at) == '~') {
        ++m_at;
        put(0x7E);
        put(0xFF);
        put(0xFF);
        variableArgument();
        expect(':');
        return;
    }
    if (at(m_at) == '0') {
        ++m_at;
        expect(',');
        put(0x7E);
        put(0x00);
        put(0x00);
        expression();
        expect(':');
        return;
    }
    const std::string name = labelName();
    const std::size_t place = m_at - name.size();
    const auto found = m_project.functions.find(name);
    if (m_pass == 2 && found == m_project.functions.end())
        failUndefined(place, messages::undefinedFunction(sjis::toUtf8(name)));
    if (m_pass == 1) {
        // The first pass may not know the function yet: its arguments are
        // read as they come.
        skipBlanks();
        if (at(m_at) != ':') {
            do
                expression();
            while (accept(','));
        }
        expect(':');
        return;
    }
    // In pass 2 the argument count must match the definition, and each argument becomes an
    // assignment to its parameter ahead of the call. With parameters a and b, "~f 1, 2:" writes
    // 0x21 a 1, 0x21 b 2, then 0x7E and the function reference. With no parameters only ':' may
    // follow.
    const std::vector<std::string> &parameters = found->second.parameters;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0)
            expect(',');
        put(0x21);
        variableReference(parameters[i], place);
        expression();
    }
    expect(':');
    put(0x7E);
    functionReference(name);
}

// "$label$text$" or "$label$statements$". 0x24 and the label's address come first, then the text
// or block, then 0x24 again.
void PageCompiler::menuItem(int depth)
{
    ++m_at;
    const std::string name = labelName();
    const std::size_t place = m_at - name.size();
    expect('$');
    put(0x24);
    labelReference(name, place);
    // The text form is chosen only when a byte of 0x80 or more comes at once. Text starting with
    // "<N>", a backslash or a blank is read as statements.
    if (at(m_at) >= 0x80) {
        Text text;
        while (!atEnd() && m_text[m_at] != '$') {
            if (codeCharacter(text))
                continue;
            if (m_text[m_at] == '\\' && m_at + 1 < m_size)
                ++m_at;
            if (m_text[m_at] < 0x80)
                fail(m_at, messages::kAsciiNotAllowed);
            takeCharacter(text);
        }
        if (atEnd())
            fail(place - 1, messages::kUnfinishedMenuItem);
        ++m_at;
        putCharacters(text, m_version == Version::System35);
    } else {
        block('$', depth + 1);
    }
    put(0x24);
}

void PageCompiler::menuShow()
{
    ++m_at;
    // System38 writes 0x2F 0x47 before 0x5D.
    if (m_version == Version::System38) {
        put(0x2F);
        put(0x47);
    }
    put(0x5D);
}

void PageCompiler::dataAddress()
{
    ++m_at;
    const std::string name = labelName();
    const std::size_t place = m_at - name.size();
    expect(',');
    put(0x23);
    labelReference(name, place);
    expression();
    expect(':');
}

// Writes only the label's four-byte address, with no code byte.
void PageCompiler::labelData()
{
    ++m_at;
    const std::string name = labelName();
    const std::size_t place = m_at - name.size();
    expect(':');
    labelReference(name, place);
}

void PageCompiler::stringData()
{
    putCharacters(quotedText(), m_version == Version::System35);
    put(0);
}

void PageCompiler::numberData()
{
    ++m_at;
    // "[]" writes nothing.
    if (accept(']'))
        return;
    do {
        skipBlanks();
        const std::size_t place = m_at;
        const auto value = int32_t(numberLiteral());
        if (value > 0xFFFF)
            fail(place, messages::numberOutOfRange(m_source.substr(place, m_at - place)));
        // A 'b' right after a value makes it one byte, otherwise it is two bytes, little-endian.
        // "[27b]" gives 0x1B, but "[0x1b]" gives 0x1B 0x00, since the b is read as a hex digit.
        if (at(m_at) == 'b') {
            ++m_at;
            put(static_cast<unsigned char>(value));
        } else {
            put(static_cast<unsigned char>(value));
            put(static_cast<unsigned char>(value >> 8));
        }
    } while (accept(','));
    expect(']');
}

void PageCompiler::upperCommand()
{
    const std::size_t start = m_at;
    std::string name;
    // At most four upper-case letters are read, then the suffixes below may add a fifth character.
    while (name.size() < 4 && isUpper(at(m_at)))
        name += char(m_text[m_at++]);
    // A name that ends in a sign ("N+", "ND+") may have its first argument
    // right after it; one of letters may not.
    if (name == "N" && std::strchr("+-*/><=\\&|^~", at(m_at)) && !atEnd())
        name += char(m_text[m_at++]);
    else if (name == "ND" && std::strchr("+-*/", at(m_at)) && !atEnd())
        name += char(m_text[m_at++]);
    else if (name.size() == 4 && name.compare(0, 3, "LXW") == 0 && isUpper(at(m_at)))
        name += char(m_text[m_at++]);
    // A name ending in a letter must not be followed by another upper-case letter: "ABCDE" fails
    // as "ABCD".
    if (isUpper(name.back()) && isUpper(at(m_at)))
        fail(start, messages::unknownCommand(name.substr(0, 4)));

    if (name == "G")
        return commandG();
    // The expression is read for its errors, and its bytes are thrown away.
    if (name == "ZU") {
        told(start, messages::kZuDeprecated, true);
        const std::size_t mark = m_out.size();
        expression();
        m_out.resize(mark);
        expect(':');
        return;
    }
    CommandForm form;
    const bool known = findCommand(name, m_version, form);
    // A command with sub-commands goes to subCommand even when findCommand does not know it, with
    // the name itself as its bytes. subCommandKinds then decides whether it exists.
    if (hasSubCommands(name))
        return subCommand(name, known ? form.bytes : name);
    if (!known)
        fail(start, messages::unknownCommand(name));
    m_out += form.bytes;
    arguments(form.kinds, false);
}

void PageCompiler::lowerStatement(int depth)
{
    const std::size_t start = m_at;
    const std::string word = lowerWord();
    if (word == "if") {
        skipBlanks();
        // Blanks may come before the '{'. conditional() steps past the '{' itself.
        if (at(m_at) != '{' || atEnd())
            fail(m_at, messages::expected('{'));
        return conditional(depth);
    }
    if (word == "const")
        return constants();
    if (word == "pragma")
        return pragma();
    CommandForm form;
    if (!findCommand(word, m_version, form))
        fail(start, messages::unknownCommand(word));
    m_out += form.bytes;
    arguments(form.kinds, false);
}

// "const word name = value, name value, ...:". Only pass 1 registers constants. A name already
// used as a variable, or already a constant, fails. A later assignment to a constant's name fails
// in createVariable.
void PageCompiler::constants()
{
    skipBlanks();
    const std::size_t typePlace = m_at;
    if (lowerWord() != "word")
        fail(typePlace, messages::kUnknownConstType);
    do {
        const std::size_t place = (skipBlanks(), m_at);
        const std::string name = identifier();
        accept('=');   // the open compiler takes the value without it too
        const uint32_t value = numberLiteral();
        if (m_pass != 1)
            continue;
        if (m_project.variables.count(name))
            fail(place, messages::definedAsVariable(sjis::toUtf8(name)));
        if (m_project.constants.count(name))
            fail(place, messages::constantRedefined(sjis::toUtf8(name)));
        m_project.constants.emplace(name, Project::Constant{value, m_page, place});
    } while (accept(','));
    expect(':');
}

void PageCompiler::pragma()
{
    skipBlanks();
    const std::size_t place = m_at;
    std::string word;
    while (isAlpha(at(m_at)) || isDigit(at(m_at)) || at(m_at) == '_')
        word += char(m_text[m_at++]);
    // "ald_volume" reads its number and writes nothing.
    if (word == "ald_volume") {
        numberLiteral();
    } else if (word == "address") {
        const uint32_t target = numberLiteral();
        // The output is cut or zero-padded to the given length. The line table is emptied, since
        // its addresses may no longer fit the output.
        m_out.resize(target, '\0');
        m_lines.clear();
    } else {
        fail(place, messages::kUnknownPragma);
    }
    expect(':');
}

// "G expr:" writes 0x47 0x00. With a second expression the 0x00 becomes 0x01. The ':' is optional.
void PageCompiler::commandG()
{
    const std::size_t mark = m_out.size();
    put(0x47);
    put(0x00);
    expression();
    if (accept(',')) {
        m_out[mark + 1] = 0x01;
        expression();
    }
    accept(':');
}

void PageCompiler::subCommand(const std::string &name, const std::string &bytes)
{
    // m_at is still right after the name here, so this is where the name starts.
    const std::size_t start = m_at - name.size();
    m_out += bytes;
    skipBlanks();
    // Only the low byte of the number is kept. "SX" reads a second number, with an optional comma
    // before it, and the argument kinds are looked up by that second number.
    int number = int(numberLiteral() & 0xFF);
    put(static_cast<unsigned char>(number));
    if (name == "SX") {
        accept(',');
        number = int(numberLiteral() & 0xFF);
        put(static_cast<unsigned char>(number));
    }
    const char *kinds = subCommandKinds(name, number, m_version);
    if (!kinds)
        fail(start, messages::unknownCommand(name + ' ' + std::to_string(number)));
    // "-" means the sub-command takes no arguments and is not followed by ':'.
    if (std::strcmp(kinds, "-") == 0)
        return;
    arguments(kinds, true);
}

// Each character of kinds is one argument, with commas between arguments. The comma is optional
// after a sub-command's number or after a first 'n' argument, so for kinds "ne" both "X 3 5:" and
// "X 3,5:" read. A ':' where an argument is due gives too few, and a ',' after the last gives too
// many. With empty kinds only ':' may follow.
void PageCompiler::arguments(std::string_view kinds, bool leadingNumberRead)
{
    bool commaOptional = leadingNumberRead;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (commaOptional) {
            accept(',');
        } else if (i > 0) {
            skipBlanks();
            if (at(m_at) == ':')
                fail(m_at, messages::kTooFewArguments);
            expect(',');
        }
        commaOptional = false;
        argument(kinds[i]);
        if (i == 0 && kinds[i] == 'n')
            commaOptional = true;
    }
    skipBlanks();
    if (!kinds.empty() && at(m_at) == ',')
        fail(m_at, messages::kTooManyArguments);
    expect(':');
}

void PageCompiler::argument(char kind)
{
    switch (kind) {
    case 'e':
        return expression();
    case 'v':
        return variableArgument();
    case 'n':
        // Only the low 8 bits of the literal are written.
        put(static_cast<unsigned char>(numberLiteral()));
        return;
    case 'F': {
        const std::string name = labelName();
        const std::size_t place = m_at - name.size();
        if (m_pass == 2 && !m_project.functions.count(name))
            failUndefined(place, messages::undefinedFunction(sjis::toUtf8(name)));
        return functionReference(name);
    }
    default:
        return text(kind);
    }
}

// ---------------------------------------------------------------- values

void PageCompiler::expression()
{
    // Each expression ends with 0x7F. A parenthesised part inside it calls binary(0) and gets
    // none.
    binary(0);
    put(0x7F);
}

namespace {

// The binary operators by level, loosest first; where one spelling begins
// another the longer comes first. "$" compares and writes nothing.
const std::vector<BinaryOperator> kLevels[] = {
    {{"=", "\x7B"}, {"\\", "\x7E"}, {"$", ""}},
    {{"<=", "\xC0\x03"}, {">=", "\xC0\x04"}, {"<", "\x7C"}, {">", "\x7D"}},
    {{"&", "\x74"}, {"|", "\x75"}, {"^", "\x76"}},
    {{"+", "\x79"}, {"-", "\x7A"}},
    {{"*", "\x77"}, {"/", "\x78"}, {"%", "\xC0\x02"}},
};

} // namespace

// Operands joined by the operators of a level and of the tighter ones.
void PageCompiler::binary(std::size_t level)
{
    if (level == std::size(kLevels))
        return primary();
    // The output is postfix: left operand, right operand, then the operator code, which makes
    // operators on one level left-associative. "1+2*3" gives 0x41 0x42 0x43 0x77 0x79 0x7F.
    // "8-2-1" gives 8, 2, minus, 1, minus.
    binary(level + 1);
    for (;;) {
        skipBlanks();
        const BinaryOperator *op = readOperator(kLevels[level]);
        if (!op)
            return;
        binary(level + 1);
        m_out += op->code;
    }
}

// The level's operator at the place, read past; its characters may have
// blanks between them ("> =" is ">="). Without one, nothing is read.
const BinaryOperator *PageCompiler::readOperator(const std::vector<BinaryOperator> &level)
{
    for (const BinaryOperator &o : level) {
        const std::size_t start = m_at;
        const int line = m_countedLine;
        std::size_t matched = 0;
        for (; matched < o.spelling.size(); ++matched, ++m_at) {
            if (matched > 0)
                skipBlanks();
            if (atEnd() || at(m_at) != static_cast<unsigned char>(o.spelling[matched]))
                break;
        }
        if (matched == o.spelling.size())
            return &o;
        // A partial match is undone, line count included. For "< 3", "<=" fails at its second
        // character and then "<" matches.
        m_at = start;
        m_countedLine = line;
    }
    return nullptr;
}

void PageCompiler::primary()
{
    skipBlanks();
    const unsigned char c = at(m_at);
    if (numberStarts())
        return putNumber(numberLiteral());
    if (c == '(' && !atEnd()) {
        ++m_at;
        binary(0);
        expect(')');
        return;
    }
    if (c == '#' && !atEnd()) {
        // No blanks are allowed after '#'. The page index comes from pageOf and is written as a
        // number.
        const std::size_t place = ++m_at;
        std::string name;
        while (m_at < m_size && isNamePart(m_text[m_at]) && !(m_text[m_at] == 0x81 && at(m_at + 1) == 0x40))
            m_at += characterLength(m_at);
        name = m_source.substr(place, m_at - place);
        const int page = pageOf(name);
        if (page < 0)
            failUndefined(place, messages::unknownSourceFile(sjis::toUtf8(name)));
        return putNumber(uint32_t(page));
    }
    const std::size_t place = m_at;
    const std::string name = identifier();
    // __LINE__ gives the line count as it stands while this expression is being read.
    if (name == "__LINE__")
        return putNumber(uint32_t(m_countedLine));
    // Constants take precedence over variables of the same name.
    if (const auto constant = m_project.constants.find(name); constant != m_project.constants.end())
        return putNumber(constant->second.value);
    variableReference(name, place);
}

// A value past 16383 is written as sums of 16383; one read as negative (a
// literal past 2^31) is written as one byte, as the open compiler does.
void PageCompiler::putNumber(uint32_t value)
{
    int32_t n = int32_t(value);
    int additions = 0;
    // Each 0x3F 0xFF writes 16383 and is followed at the end by one 0x79. 20000 gives 0x3F 0xFF,
    // then 3617 as 0x0E 0x21, then one 0x79. Values up to 51 take one byte, 0x40 + n.
    while (n > 0x3FFF) {
        put(0x3F);
        put(0xFF);
        n -= 0x3FFF;
        ++additions;
    }
    if (n <= 0x33) {
        put(static_cast<unsigned char>(0x40 + n));
    } else {
        put(static_cast<unsigned char>(n >> 8));
        put(static_cast<unsigned char>(n & 0xFF));
    }
    for (int i = 0; i < additions; ++i)
        put(0x79);
}

int PageCompiler::variableNumber(const std::string &name, std::size_t place)
{
    const auto found = m_project.variables.find(name);
    if (found != m_project.variables.end())
        return found->second;
    // In pass 1 a missing variable gives 0, since it may be assigned later in the page or on
    // another one.
    if (m_pass == 2)
        failUndefined(place, messages::undefinedVariable(sjis::toUtf8(name)));
    return 0;
}

void PageCompiler::createVariable(const std::string &name, std::size_t place)
{
    if (m_pass != 1)
        return;
    if (m_project.constants.count(name))
        fail(place, messages::definedAsConstant(sjis::toUtf8(name)));
    if (m_project.variables.count(name))
        return;
    // Variables are numbered from 0 in order of first assignment. Once 16384 exist, a new name
    // fails.
    if (m_project.variableNames.size() > std::size_t(kMaxVariable))
        fail(place, messages::variableOutOfRange(sjis::toUtf8(name)));
    m_project.variables.emplace(name, int(m_project.variableNames.size()));
    m_project.variableNames.push_back(name);
}

// The variable, and its index when "[" follows the name at once.
void PageCompiler::variableReference(const std::string &name, std::size_t place)
{
    const int number = variableNumber(name, place);
    // The '[' must follow the name at once. The indexed form writes 0xC0 0x01, the variable number
    // as two bytes, high first, and the index expression.
    if (at(m_at) == '[' && !atEnd()) {
        ++m_at;
        put(0xC0);
        put(0x01);
        put(static_cast<unsigned char>(number >> 8));
        put(static_cast<unsigned char>(number & 0xFF));
        expression();
        expect(']');
        return;
    }
    // Numbers below 64 take one byte, 0x80 + n. Numbers below 256 take 0xC0 and n. Larger numbers
    // take 0xC0 plus the high byte, then the low byte, so 300 gives 0xC1 0x2C.
    if (number < 64) {
        put(static_cast<unsigned char>(0x80 + number));
    } else if (number < 256) {
        put(0xC0);
        put(static_cast<unsigned char>(number));
    } else {
        put(static_cast<unsigned char>(0xC0 + (number >> 8)));
        put(static_cast<unsigned char>(number & 0xFF));
    }
}

void PageCompiler::variableArgument()
{
    const std::size_t place = (skipBlanks(), m_at);
    variableReference(identifier(), place);
    put(0x7F);
}

void PageCompiler::noteLabelName(const std::string &name)
{
    if (m_labelsSeen.insert(name).second)
        m_labelsInOrder.push_back(name);
}

// A label defined earlier on this page is written at once. Otherwise four zero bytes are written,
// and the use is kept for finishPage to patch.
void PageCompiler::labelReference(const std::string &name, std::size_t place)
{
    noteLabelName(name);
    const auto found = m_labels.find(name);
    if (found != m_labels.end())
        return put32(found->second);
    m_labelUses.push_back({placeholder32(), name, place});
}

// Six zero bytes are written. In pass 2 their page and offset are added to the project's
// functionUses.
void PageCompiler::functionReference(const std::string &name)
{
    const std::size_t offset = m_out.size();
    put(0);
    put(0);
    put32(0);
    if (m_pass == 2)
        m_project.functionUses.push_back({m_page, offset, name});
}

// Compares the name with the part of each entry after its last '/' or '\\', ignoring ASCII case,
// so "dir/Page1.src" matches "#page1.SRC". The first match wins, and -1 means none.
int PageCompiler::pageOf(const std::string &name) const
{
    const auto sameIgnoringCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
                   return lower(x) == lower(y);
               });
    };
    const auto &sources = m_project.sources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string &entry = sources[i].entry;
        const std::size_t slash = entry.find_last_of("/\\");
        if (sameIgnoringCase(slash == std::string::npos ? entry : entry.substr(slash + 1), name))
            return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------- text

void PageCompiler::text(char kind)
{
    // Only ASCII blanks come before a text: a comment or a full-width blank
    // is already part of it.
    while (m_at < m_size && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\r' || m_text[m_at] == '\n'))
        m_countedLine += m_text[m_at++] == '\n' ? 1 : 0;
    const bool quoted = at(m_at) == '"' && !atEnd();
    if (kind == 'o') {
        if (!quoted)
            fail(m_at, messages::expected('"'));
        // The 'o' kind must be quoted. Each byte is written with its two nibbles swapped, so 0x41
        // becomes 0x14, between two zero bytes.
        put(0);
        for (const char c : quotedText().bytes) {
            const auto b = static_cast<unsigned char>(c);
            put(static_cast<unsigned char>((b << 4) | (b >> 4)));
        }
        put(0);
        return;
    }
    // Text arguments are never compacted. The 's' kind ends with ':' and the other kinds end with
    // a zero byte.
    putCharacters(quoted ? quotedText() : bareText(), false);
    put(kind == 's' ? ':' : 0);
}

Text PageCompiler::quotedText()
{
    // The caller leaves m_at on the opening quote, and an unfinished string is reported there.
    const std::size_t start = m_at++;
    Text text;
    for (;;) {
        if (atEnd())
            fail(start, messages::kUnfinishedString);
        const unsigned char c = m_text[m_at];
        if (c < 0x20 && m_pass == 1)
            told(m_at, messages::kControlCharacter, true);
        if (c == '"') {
            ++m_at;
            return text;
        }
        if (codeCharacter(text))
            continue;
        // A backslash makes the next character literal, so "\"" puts in a quote.
        if (c == '\\' && m_at + 1 < m_size)
            ++m_at;
        takeCharacter(text);
    }
}

Text PageCompiler::bareText()
{
    Text text;
    // Bare text runs up to the next ',' or ':', blanks included, and may be empty.
    while (m_at < m_size && m_text[m_at] != ',' && m_text[m_at] != ':')
        takeCharacter(text);
    return text;
}

// ---------------------------------------------------------------- the end

void PageCompiler::finishPage()
{
    // Open System35 conditionals are reported once, at the end of the page.
    if (m_version == Version::System35 && !m_pending.empty() && !m_project.tooManyErrors())
        told(m_size, messages::expected('}'));
    // Drops the last entry of the line table. The top block offers a line once more at the end of
    // the text, after every statement.
    if (!m_lines.empty())
        m_lines.pop_back();
    if (m_pass != 2)
        return;
    std::unordered_set<std::string> toldLabels;
    // An undefined label is told only at its first use, and its other placeholders stay zero.
    for (const LabelUse &use : m_labelUses) {
        const auto found = m_labels.find(use.name);
        if (found != m_labels.end())
            patch32(use.offset, found->second);
        else if (toldLabels.insert(use.name).second)
            told(use.place, messages::undefinedLabel(sjis::toUtf8(use.name)));
    }
    // The page's byte length goes into bytes 8 to 11 of the header, which headerOf left zero.
    const uint32_t length = uint32_t(m_out.size());
    for (int i = 0; i < 4; ++i)
        m_out[8 + std::size_t(i)] = char(length >> (8 * i));
}

} // namespace scompiler
