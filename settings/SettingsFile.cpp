/*
 * Reads and writes values of a profile-format settings file held as code page 932 bytes. The
 * profile functions work on the bytes alone: lineFrom splits lines at CR, LF or CR LF, locate
 * finds the first matching section and key and where a new key would go, and readValue and
 * withValue read or splice a value without touching other bytes. SettingsFile resolves the file's
 * path on each access, reads through atomicfile::readIfExists and writes through
 * atomicfile::update, so each write edits contents freshly read under the file's lock.
 */
#include "SettingsFile.h"

#include "AtomicFile.h"
#include "Codec.h"
#include "Folders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace profile {

namespace {

// One line of the file: its text is [begin, end); the next line starts at next.
struct Line
{
    qsizetype begin, end, next;
    // The break bytes lie between end and next; at the end of a file without a final break, next
    // equals end.
    bool hasBreak() const { return next > end; }
};

Line lineFrom(const QByteArray &file, qsizetype begin)
{
    const qsizetype n = file.size();
    const char *s = file.constData();
    qsizetype end = begin;
    while (end < n && s[end] != '\r' && s[end] != '\n')
        ++end;
    qsizetype next = end;
    // CR LF counts as one break, while LF CR gives an LF line followed by an empty line.
    if (next < n && s[next] == '\r')
        ++next;
    if (next < n && s[next] == '\n')
        ++next;
    return {begin, end, next};
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Blanks are single bytes that never occur inside a double-byte character, so
// the bytes can be trimmed as they are.
qsizetype skipBlanks(const QByteArray &file, qsizetype at, qsizetype end)
{
    while (at < end && isBlank(file.at(at)))
        ++at;
    return at;
}

qsizetype trimBlanksBack(const QByteArray &file, qsizetype begin, qsizetype end)
{
    while (end > begin && isBlank(file.at(end - 1)))
        --end;
    return end;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a section line "[name]" (up to its last "]"), else nullopt.
std::optional<QString> sectionName(const QByteArray &file, const Line &line)
{
    const qsizetype at = skipBlanks(file, line.begin, line.end);
    // A section line must start with "[" after its leading blanks.
    if (at == line.end || file.at(at) != '[')
        return std::nullopt;
    // "]" can be the second byte of a double-byte character: look in the text.
    const QString text = cp932::decode(file.mid(at + 1, line.end - at - 1));
    // The last "]" closes the name, so "[a]b]" names "a]b"; a line without "]" is no section line.
    qsizetype close = text.lastIndexOf(u']');
    if (close < 0)
        return std::nullopt;
    qsizetype open = 0;
    // Blanks inside the brackets do not count: "[ Main ]" names "Main".
    while (open < close && isBlank(text.at(open)))
        ++open;
    while (close > open && isBlank(text.at(close - 1)))
        --close;
    return text.mid(open, close - open);
}

struct Location
{
    bool sectionFound = false;
    qsizetype insertAt = 0;       // after the section's last line that is not blank
    bool insertNeedsBreak = false; // that line ends the file without a line break
    bool keyFound = false;
    qsizetype valueBegin = 0, valueEnd = 0;
};

// Only the first section of the name counts, and in it the first key.
Location locate(const QByteArray &file, const QString &section, const QString &key)
{
    Location found;
    bool inSection = false;
    // at moves to each line's next, so a last line without a break ends the loop.
    for (qsizetype at = 0; at < file.size();) {
        const Line line = lineFrom(file, at);
        at = line.next;
        if (const std::optional<QString> name = sectionName(file, line)) {
            // The next section line ends the matched section, so keys after it, even in a later
            // section of the same name, are never seen.
            if (inSection)
                break;
            if (sameName(*name, section)) {
                inSection = found.sectionFound = true;
                found.insertAt = line.next;
                found.insertNeedsBreak = !line.hasBreak();
            }
            continue;
        }
        // Blank lines leave insertAt alone, so a new key goes right after the section's last text
        // line and before blank lines that separate sections.
        if (!inSection || skipBlanks(file, line.begin, line.end) == line.end)
            continue;
        // Each non-blank line of the section moves insertAt, including lines without "=".
        found.insertAt = line.next;
        found.insertNeedsBreak = !line.hasBreak();
        // "=" is below the range of second bytes, so the first one ends the name.
        const qsizetype equals = file.indexOf('=', line.begin);
        // indexOf may find a "=" on a later line; such a line has no key.
        if (equals < 0 || equals >= line.end)
            continue;
        const qsizetype nameBegin = skipBlanks(file, line.begin, equals);
        const qsizetype nameEnd = trimBlanksBack(file, nameBegin, equals);
        if (!sameName(cp932::decode(file.mid(nameBegin, nameEnd - nameBegin)), key))
            continue;
        found.keyFound = true;
        // The value runs from after the blanks that follow "=" to the line's end, trailing blanks
        // included; readValue trims them and withValue replaces them.
        found.valueBegin = skipBlanks(file, equals + 1, line.end);
        found.valueEnd = line.end;
        return found;
    }
    return found;
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

bool isQuoted(const QByteArray &value)
{
    return value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
}

// At most maxBytes, without cutting a double-byte character in two.
QByteArray cutAtCharacter(const QByteArray &bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype at = 0;
    for (;;) {
        const auto b = uint8_t(bytes.at(at));
        // Bytes 0x81 to 0x9F and 0xE0 upward start a two-byte character. With maxBytes 3 and "a"
        // followed by two such characters, the scan keeps "a" and the first character (3 bytes)
        // and stops. Since at never passes maxBytes, which is below the size, the read stays in
        // range.
        const qsizetype width = ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) ? 2 : 1;
        if (at + width > maxBytes)
            break;
        at += width;
    }
    return bytes.left(at);
}

// The stored form of a value: one line, and quoted where reading would
// otherwise lose its surrounding blanks or quotes.
QByteArray storedValue(const QString &value)
{
    QByteArray bytes = cp932::encode(value);
    // Only the first line is kept: "a\r\nb" is stored as "a".
    bytes.truncate(std::find_if(bytes.cbegin(), bytes.cend(), [](char c) { return c == '\r' || c == '\n'; })
                   - bytes.cbegin());
    // " x" is stored as "\" x\"", and "'a'" as "\"'a'\"" so that reading drops only the outer
    // pair.
    if (!bytes.isEmpty() && (isBlank(bytes.front()) || isBlank(bytes.back()) || isQuoted(bytes)))
        return '"' + bytes + '"';
    return bytes;
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= '0' && u <= '9')
        d = u - '0';
    else if (u >= 'a' && u <= 'f')
        d = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        d = u - 'A' + 10;
    // A digit outside the base fails: "a" is -1 in base 10.
    return d < base ? d : -1;
}

} // namespace

std::optional<QString> readValue(const QByteArray &file, const QString &section, const QString &key)
{
    const Location found = locate(file, section, key);
    if (!found.keyFound)
        return std::nullopt;
    // Trailing blanks are trimmed first, then one matching pair of quotes is removed, and the cut
    // is made on what remains.
    const qsizetype end = trimBlanksBack(file, found.valueBegin, found.valueEnd);
    QByteArray value = file.mid(found.valueBegin, end - found.valueBegin);
    if (isQuoted(value))
        value = value.mid(1, value.size() - 2);
    return cp932::decode(cutAtCharacter(value, kMaxValueBytes));
}

QByteArray withValue(const QByteArray &file, const QString &section, const QString &key, const QString &value)
{
    static const QByteArray kLineBreak = QByteArrayLiteral("\r\n");
    const Location found = locate(file, section, key);
    if (found.keyFound)
        return file.left(found.valueBegin) + storedValue(value) + file.mid(found.valueEnd);

    const QByteArray keyLine = cp932::encode(key) + '=' + storedValue(value) + kLineBreak;
    // When the section's last line ends the file without a break, CR LF is added before the new
    // key line.
    if (found.sectionFound)
        return file.left(found.insertAt) + (found.insertNeedsBreak ? kLineBreak : QByteArray())
               + keyLine + file.mid(found.insertAt);

    QByteArray result = file;
    // A missing section goes at the end, after a break if the file lacks a final one. An empty
    // file becomes "[section]\r\nkey=value\r\n".
    if (!result.isEmpty() && !result.endsWith('\r') && !result.endsWith('\n'))
        result += kLineBreak;
    return result + '[' + cp932::encode(section) + ']' + kLineBreak + keyLine;
}

std::optional<int> parseInteger(const QString &text)
{
    // Surrounding whitespace is ignored, and a sign may come before "$" or "0x": "-$10" is -16.
    QStringView digits = QStringView(text).trimmed();
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u'$')) {
        digits = digits.mid(1);
        base = 16;
    } else if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    }
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        const int d = digitValue(c, base);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        // The check after each digit keeps the value at or below 0xFFFFFFFF, so the qint64 never
        // overflows.
        if (value > 0xFFFFFFFFll)
            return std::nullopt;
    }
    // A hexadecimal value fills the 32 bits, as "$FFFFFFFF" is -1.
    if (base == 16)
        value = qint32(quint32(value));
    else if (value > qint64(INT_MAX) + (negative ? 1 : 0))
        return std::nullopt;
    // With a minus sign the decimal limit is INT_MAX + 1, so "-2147483648" gives INT_MIN while
    // "2147483648" is nullopt. A hexadecimal value is negated in its 32-bit form, so "-$FFFFFFFF"
    // gives 1.
    return int(negative ? -value : value);
}

} // namespace profile

SettingsFile::SettingsFile(const QString &folder)
    : m_folder(folders::withSeparator(folder))
{
}

QString SettingsFile::path() const
{
    // The path is looked up on each call, so a file another program creates or renames between
    // accesses is found.
    return folders::findIgnoringCase(m_folder, QStringLiteral("Vesk.ini"));
}

QString SettingsFile::readText(const QString &section, const QString &key, const QString &defaultValue) const
{
    // A missing file or key gives defaultValue.
    return profile::readValue(atomicfile::readIfExists(path()), section, key).value_or(defaultValue);
}

int SettingsFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    // Text that is empty or is not a number, such as "yes", gives defaultValue.
    return profile::parseInteger(readText(section, key)).value_or(defaultValue);
}

bool SettingsFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Each nonzero integer reads as true, so "2" and "$FF" do too.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsFile::writeText(const QString &section, const QString &key, const QString &value)
{
    // The edit runs under the file's lock on the contents just read; a missing file is edited as
    // empty.
    atomicfile::update(path(), [&](const std::optional<QByteArray> &current) {
        return profile::withValue(current.value_or(QByteArray()), section, key, value);
    });
}

void SettingsFile::writeInteger(const QString &section, const QString &key, int value)
{
    // QString::number writes decimal, which parseInteger reads back.
    writeText(section, key, QString::number(value));
}

void SettingsFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
