#include "SettingsFile.h"

#include "AtomicFile.h"
#include "Codec.h"
#include "Error.h"
#include "Folders.h"
#include "TextEncoding.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace profile {

namespace {

using textencoding::Encoding;

// A file that starts with a UTF-8 or UTF-16LE byte-order mark was written by
// a Unicode editor or by the Windows profile functions, and stays so; code
// page 932 is the format's own.
const char kUtf8Mark[] = "\xEF\xBB\xBF";
const char kUtf16LEMark[] = "\xFF\xFE";

// The file as the line parser reads it: 8-bit text in which a line break, a
// blank, "=", "[" and a quote are single bytes that no character shares with
// its first byte. UTF-16 units are held as one to three bytes shaped like
// UTF-8, a surrogate on its own like any other unit, so that every unit comes
// back exactly, paired or not.
struct Text
{
    Encoding encoding = Encoding::Cp932;
    QByteArray mark;
    QByteArray body;
    QByteArray tail; // the odd last byte of a UTF-16 file
};

QByteArray unitsToBytes(QStringView units)
{
    QByteArray out;
    out.reserve(units.size());
    for (const QChar c : units) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | u >> 6);
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | u >> 12);
            out += char(0x80 | (u >> 6 & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

QString bytesToUnits(const QByteArray &bytes)
{
    const auto at = [&](qsizetype i) { return i < bytes.size() ? uint8_t(bytes.at(i)) & 0x3F : 0; };
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = uint8_t(bytes.at(i));
        if (b < 0x80) {
            out += QChar(b);
            i += 1;
        } else if (b < 0xE0) {
            out += QChar(char16_t((b & 0x1F) << 6 | at(i + 1)));
            i += 2;
        } else {
            out += QChar(char16_t((b & 0x0F) << 12 | at(i + 1) << 6 | at(i + 2)));
            i += 3;
        }
    }
    return out;
}

Text textOf(const QByteArray &file)
{
    Text text;
    if (file.startsWith(kUtf8Mark)) {
        text.encoding = Encoding::Utf8;
        text.mark = file.left(3);
        text.body = file.mid(3);
    } else if (file.startsWith(kUtf16LEMark)) {
        text.encoding = Encoding::Utf16LE;
        text.mark = file.left(2);
        const QString units = textencoding::decode(Encoding::Utf16LE, QByteArrayView(file).sliced(2));
        text.body = unitsToBytes(units);
        text.tail = file.mid(2 + units.size() * 2);
    } else {
        text.body = file;
    }
    return text;
}

QByteArray fileOf(const Text &text)
{
    if (text.encoding != Encoding::Utf16LE)
        return text.mark + text.body;
    return text.mark + textencoding::encode(Encoding::Utf16LE, bytesToUnits(text.body)) + text.tail;
}

// The body's bytes of a text and back: UTF-16 units in their 8-bit shape.
QString bodyDecode(Encoding encoding, const QByteArray &bytes)
{
    return encoding == Encoding::Utf16LE ? bytesToUnits(bytes) : textencoding::decode(encoding, bytes);
}

QByteArray bodyEncode(Encoding encoding, const QString &text)
{
    return encoding == Encoding::Utf16LE ? unitsToBytes(text) : textencoding::encode(encoding, text);
}

// A value that would read back as something else is not written at all: a
// "?" in place of a character, or a value cut at a line break, would leave a
// path that names another file.
void checkStorable(Encoding encoding, const QString &key, const QString &value)
{
    const QString refused = QStringLiteral("設定 \"%1\" に値を書き込めません: ").arg(key);
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw Error(refused + QStringLiteral("値に改行があります"));
    if (const std::optional<QString> character = textencoding::firstUnencodable(encoding, value))
        throw Error(refused + textencoding::unencodableReason(encoding, *character));
}

// One line of the file: its text is [begin, end); the next line starts at next.
struct Line
{
    qsizetype begin, end, next;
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
std::optional<QString> sectionName(Encoding encoding, const QByteArray &file, const Line &line)
{
    const qsizetype at = skipBlanks(file, line.begin, line.end);
    if (at == line.end || file.at(at) != '[')
        return std::nullopt;
    // "]" can be the second byte of a double-byte character: look in the text.
    const QString text = bodyDecode(encoding, file.mid(at + 1, line.end - at - 1));
    qsizetype close = text.lastIndexOf(u']');
    if (close < 0)
        return std::nullopt;
    qsizetype open = 0;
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
Location locate(Encoding encoding, const QByteArray &file, const QString &section, const QString &key)
{
    Location found;
    bool inSection = false;
    for (qsizetype at = 0; at < file.size();) {
        const Line line = lineFrom(file, at);
        at = line.next;
        if (const std::optional<QString> name = sectionName(encoding, file, line)) {
            if (inSection)
                break;
            if (sameName(*name, section)) {
                inSection = found.sectionFound = true;
                found.insertAt = line.next;
                found.insertNeedsBreak = !line.hasBreak();
            }
            continue;
        }
        if (!inSection || skipBlanks(file, line.begin, line.end) == line.end)
            continue;
        found.insertAt = line.next;
        found.insertNeedsBreak = !line.hasBreak();
        // "=" is below the range of second bytes, so the first one ends the name.
        const qsizetype equals = file.indexOf('=', line.begin);
        if (equals < 0 || equals >= line.end)
            continue;
        const qsizetype nameBegin = skipBlanks(file, line.begin, equals);
        const qsizetype nameEnd = trimBlanksBack(file, nameBegin, equals);
        if (!sameName(bodyDecode(encoding, file.mid(nameBegin, nameEnd - nameBegin)), key))
            continue;
        found.keyFound = true;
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
        const qsizetype width = ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) ? 2 : 1;
        if (at + width > maxBytes)
            break;
        at += width;
    }
    return bytes.left(at);
}

// The stored form of a value: quoted where reading would otherwise lose its
// surrounding blanks or quotes.
QByteArray storedValue(Encoding encoding, const QString &value)
{
    const QByteArray bytes = bodyEncode(encoding, value);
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
    return d < base ? d : -1;
}

} // namespace

std::optional<QString> readValue(const QByteArray &file, const QString &section, const QString &key)
{
    const Text text = textOf(file);
    const Location found = locate(text.encoding, text.body, section, key);
    if (!found.keyFound)
        return std::nullopt;
    const qsizetype end = trimBlanksBack(text.body, found.valueBegin, found.valueEnd);
    QByteArray value = text.body.mid(found.valueBegin, end - found.valueBegin);
    if (isQuoted(value))
        value = value.mid(1, value.size() - 2);
    if (text.encoding == Encoding::Cp932)
        return cp932::decode(cutAtCharacter(value, kMaxValueBytes));
    return bodyDecode(text.encoding, value).left(kMaxValueBytes);
}

QByteArray withValue(const QByteArray &file, const QString &section, const QString &key, const QString &value)
{
    static const QByteArray kLineBreak = QByteArrayLiteral("\r\n");
    Text text = textOf(file);
    const Encoding encoding = text.encoding;
    checkStorable(encoding, key, value);
    const QByteArray &body = text.body;
    const Location found = locate(encoding, body, section, key);
    if (found.keyFound) {
        text.body = body.left(found.valueBegin) + storedValue(encoding, value) + body.mid(found.valueEnd);
        return fileOf(text);
    }
    const QByteArray keyLine = bodyEncode(encoding, key) + '=' + storedValue(encoding, value) + kLineBreak;
    if (found.sectionFound) {
        text.body = body.left(found.insertAt) + (found.insertNeedsBreak ? kLineBreak : QByteArray()) + keyLine
                    + body.mid(found.insertAt);
        return fileOf(text);
    }
    QByteArray result = body;
    if (!result.isEmpty() && !result.endsWith('\r') && !result.endsWith('\n'))
        result += kLineBreak;
    text.body = result + '[' + bodyEncode(encoding, section) + ']' + kLineBreak + keyLine;
    return fileOf(text);
}

std::optional<int> parseInteger(const QString &text)
{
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
        if (value > 0xFFFFFFFFll)
            return std::nullopt;
    }
    // A hexadecimal value fills the 32 bits, as "$FFFFFFFF" is -1.
    if (base == 16)
        value = qint32(quint32(value));
    else if (value > qint64(INT_MAX) + (negative ? 1 : 0))
        return std::nullopt;
    return int(negative ? -value : value);
}

} // namespace profile

SettingsFile::SettingsFile(const QString &folder)
    : m_folder(folders::withSeparator(folder))
{
}

QString SettingsFile::path() const
{
    return folders::findIgnoringCase(m_folder, QStringLiteral("Vesk.ini"));
}

QString SettingsFile::readText(const QString &section, const QString &key, const QString &defaultValue) const
{
    return profile::readValue(atomicfile::readIfExists(path()), section, key).value_or(defaultValue);
}

int SettingsFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return profile::parseInteger(readText(section, key)).value_or(defaultValue);
}

bool SettingsFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsFile::writeText(const QString &section, const QString &key, const QString &value)
{
    writeTexts(section, {{key, value}});
}

void SettingsFile::writeTexts(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    atomicfile::update(path(), [&](const std::optional<QByteArray> &current) {
        QByteArray file = current.value_or(QByteArray());
        for (const auto &[key, value] : values)
            file = profile::withValue(file, section, key, value);
        return file;
    });
}

void SettingsFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeText(section, key, QString::number(value));
}

void SettingsFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeText(section, key, boolText(value));
}

QString SettingsFile::boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
