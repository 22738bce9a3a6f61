#include "RegistryStore.h"

#include "Error.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace registry {

namespace {

using textencoding::Encoding;

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

struct Root
{
    QLatin1String shortName, longName;
};

const Root *rootNamed(QAnyStringView part)
{
    static const Root roots[] = {
        {QLatin1String("HKCU"), QLatin1String("HKEY_CURRENT_USER")},
        {QLatin1String("HKCR"), QLatin1String("HKEY_CLASSES_ROOT")},
        {QLatin1String("HKLM"), QLatin1String("HKEY_LOCAL_MACHINE")},
        {QLatin1String("HKU"), QLatin1String("HKEY_USERS")},
        {QLatin1String("HKCC"), QLatin1String("HKEY_CURRENT_CONFIG")},
    };
    const auto root = std::find_if(std::begin(roots), std::end(roots), [part](const Root &r) {
        return QAnyStringView::compare(part, r.shortName, Qt::CaseInsensitive) == 0
               || QAnyStringView::compare(part, r.longName, Qt::CaseInsensitive) == 0;
    });
    return root == std::end(roots) ? nullptr : root;
}

// The code units of the file, one byte or two (UTF-16LE) wide.
struct Units
{
    const char *s;
    qsizetype width;

    char16_t at(qsizetype pos) const
    {
        return width == 1 ? uint8_t(s[pos]) : char16_t(uint8_t(s[pos]) | uint8_t(s[pos + 1]) << 8);
    }
};

bool isLineBreak(char16_t unit)
{
    return unit == u'\r' || unit == u'\n';
}

// What may stand before the bracket of a key line.
bool isBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\v' || unit == u'\f';
}

// What QString::trimmed() takes away, of ASCII.
bool isAsciiSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// What folded(canonicalKeyPath()) makes of the ASCII units [from, to),
// written into `path` so that scanning many key lines allocates nothing.
void foldedAsciiKeyPath(const Units &units, qsizetype from, qsizetype to, std::string &path)
{
    path.clear();
    for (qsizetype at = from; at < to; at += units.width) {
        qsizetype end = at;
        while (end < to && units.at(end) != u'\\')
            end += units.width;
        qsizetype begin = at;
        at = end;
        while (begin < end && isAsciiSpace(units.at(begin)))
            begin += units.width;
        while (end > begin && isAsciiSpace(units.at(end - units.width)))
            end -= units.width;
        if (begin == end)
            continue;
        const bool first = path.empty();
        if (!first)
            path += '\\';
        for (qsizetype i = begin; i < end; i += units.width)
            path += asciiLower(char(units.at(i)));
        if (const Root *root = first ? rootNamed(QLatin1String(path.data(), qsizetype(path.size()))) : nullptr) {
            path.assign(root->longName.data(), size_t(root->longName.size()));
            std::transform(path.begin(), path.end(), path.begin(), asciiLower);
        }
    }
}

// A unit that stands for itself in a key path: no blank, backslash, bracket
// or line break, which the key path of a line may drop or end at.
bool isPlain(char16_t unit)
{
    return unit < 0x80 && !isAsciiSpace(unit) && unit != u'\\' && unit != u']';
}

// Eight bytes with the ASCII capitals among them made small.
uint64_t asciiLowerWord(uint64_t word)
{
    constexpr uint64_t ones = 0x0101010101010101;
    const uint64_t low7 = word & (ones * 0x7F);
    const uint64_t atLeastA = low7 + ones * (0x80 - 'A');
    const uint64_t aboveZ = low7 + ones * (0x7F - 'Z');
    const uint64_t capitals = (atLeastA ^ aboveZ) & ~word & (ones * 0x80);
    return word | capitals >> 2;
}

// The folded ASCII key as the file's code units, to compare lines with.
struct KeyUnits
{
    QByteArray units;
    qsizetype rootEnd; // the index of the key's first backslash, or its length
};

// Whether the key line whose bracket is at `bracket` may name the key or a
// key below it. Its text is compared with the key's: a line written the way
// the key is, which is nearly every line, is ruled out at the first plain
// unit that differs after the key's root. Any other difference (a blank, a
// doubled backslash, an abbreviated root, a removal) leaves the line to be
// read whole.
bool mayName(const Units &units, qsizetype bracket, qsizetype wholeUnits, const KeyUnits &key)
{
    const qsizetype start = bracket + units.width;
    const qsizetype length = std::min(key.units.size(), wholeUnits - start);
    qsizetype same = 0; // bytes; the words that match are skipped at once
    for (uint64_t line, wanted; same + 8 <= length; same += 8) {
        std::memcpy(&line, units.s + start + same, 8);
        std::memcpy(&wanted, key.units.constData() + same, 8);
        if (asciiLowerWord(line) != wanted)
            break;
    }
    const Units keyUnits{key.units.constData(), units.width};
    for (qsizetype at = same; at < key.units.size(); at += units.width) {
        if (start + at >= wholeUnits)
            return true;
        const char16_t unit = units.at(start + at);
        if (unit >= 0x80 || char16_t(asciiLower(char(unit))) != keyUnits.at(at))
            return at / units.width <= key.rootEnd || !isPlain(unit);
    }
    // The key's last name continued makes another name.
    const qsizetype after = start + key.units.size();
    return after >= wholeUnits || !isPlain(units.at(after));
}

bool isKeyOrBelow(const std::string &path, const std::string &key)
{
    return path.compare(0, key.size(), key) == 0 && (path.size() == key.size() || path[key.size()] == '\\');
}

// The encoding a Windows tool or an editor wrote the file in, and the length
// of its byte-order mark. `reg export` writes UTF-16LE with a mark; a file
// that starts with an ASCII character and a zero byte is UTF-16LE that lost
// it. A REGEDIT4 export from a Japanese Windows is code page 932, which is
// seldom valid UTF-8.
std::pair<Encoding, qsizetype> detectEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return {Encoding::Utf16LE, 2};
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Utf8, 3};
    if (bytes.size() >= 2 && bytes.at(0) != 0 && bytes.at(1) == 0)
        return {Encoding::Utf16LE, 0};
    if (QByteArrayView(bytes).isValidUtf8())
        return {Encoding::Utf8, 0};
    return {Encoding::Cp932, 0};
}

qsizetype unitWidth(Encoding encoding)
{
    return encoding == Encoding::Utf16LE ? 2 : 1;
}

// A quoted text starting at `pos` (which holds the opening quote). The
// registry editor escapes only \\ and \"; we also write line breaks as \n
// and \r so that a value stays on its line. Any other backslash stands for
// itself.
bool readQuoted(const QString &line, qsizetype &pos, QString &text)
{
    text.clear();
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            pos = i + 1;
            return true;
        }
        if (c == u'\\' && i + 1 < line.size()) {
            const QChar next = line.at(i + 1);
            if (next == u'\\' || next == u'"') {
                text += next;
                ++i;
                continue;
            }
            if (next == u'n' || next == u'r') {
                text += next == u'n' ? u'\n' : u'\r';
                ++i;
                continue;
            }
        }
        text += c;
    }
    return false;
}

QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    out += u'"';
    return out;
}

void skipBlanks(const QString &line, qsizetype &pos)
{
    while (pos < line.size() && (line.at(pos) == u' ' || line.at(pos) == u'\t'))
        ++pos;
}

// What one value line of a section says.
struct ValueLine
{
    enum class Kind { Set, Delete, Unreadable } kind = Kind::Unreadable;
    StoreValue entry;
};

ValueLine readValueLine(const QString &line)
{
    ValueLine result;
    qsizetype pos = 0;
    QString name;
    if (line.startsWith(u'@'))
        pos = 1;
    else if (!line.startsWith(u'"') || !readQuoted(line, pos, name))
        return result;
    skipBlanks(line, pos);
    if (pos >= line.size() || line.at(pos) != u'=')
        return result;
    ++pos;
    skipBlanks(line, pos);
    const QString rest = line.mid(pos);
    result.entry.name = name;
    if (rest.startsWith(u'"')) {
        qsizetype at = 0;
        if (!readQuoted(rest, at, result.entry.data))
            return result;
        result.entry.kind = StoreValue::Kind::String;
    } else if (rest == QLatin1String("-")) {
        result.kind = ValueLine::Kind::Delete;
        return result;
    } else {
        result.entry.kind = StoreValue::Kind::Other;
        result.entry.data = rest;
    }
    result.kind = ValueLine::Kind::Set;
    return result;
}

QString valueLineText(const QString &name, const QString &text)
{
    return (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + u'=' + quoted(text);
}

} // namespace

QString canonicalKeyPath(const QString &path)
{
    QString canonical;
    canonical.reserve(path.size());
    for (QStringView part : QStringView(path).tokenize(u'\\')) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        if (!canonical.isEmpty()) {
            canonical += u'\\';
            canonical += part;
            continue;
        }
        if (const Root *root = rootNamed(part))
            canonical += root->longName;
        else
            canonical += part;
    }
    return canonical;
}

Store Store::parse(const QByteArray &bytes)
{
    const auto [encoding, markSize] = detectEncoding(bytes);
    return parsed(bytes, encoding, markSize);
}

Store Store::parsed(const QByteArray &bytes, Encoding encoding, qsizetype markSize)
{
    Store store;
    store.m_bytes = bytes;
    store.m_encoding = encoding;
    store.m_markSize = markSize;
    store.splitLines();
    store.readKeyLines();
    return store;
}

Store Store::parseFor(const QByteArray &bytes, const QString &keyPath)
{
    Store store;
    store.m_bytes = bytes;
    std::tie(store.m_encoding, store.m_markSize) = detectEncoding(bytes);
    store.m_partial = true;
    store.splitLinesFor(folded(canonicalKeyPath(keyPath)));
    store.readKeyLines();
    return store;
}

void Store::splitLines()
{
    m_lines.reserve(m_bytes.count('\n') + 1);
    appendLines(m_markSize, m_bytes.size());
}

void Store::appendLines(qsizetype from, qsizetype to)
{
    const Units units{m_bytes.constData(), unitWidth(m_encoding)};
    const qsizetype size = m_bytes.size();
    const qsizetype wholeUnits = wholeUnitsEnd();
    for (qsizetype at = from; at < to;) {
        const qsizetype begin = at;
        while (at < wholeUnits && !isLineBreak(units.at(at)))
            at += units.width;
        if (at >= wholeUnits) {
            m_lines.append({begin, size, size}); // an odd last byte stays with the last line
            break;
        }
        const qsizetype end = at;
        const bool cr = units.at(at) == u'\r';
        at += units.width;
        if (cr && at < wholeUnits && units.at(at) == u'\n')
            at += units.width;
        m_lines.append({begin, end, at});
    }
}

// The key lines are found by searching for their brackets, and an ASCII key
// line is told apart without making a string of it: a store of many keys is
// nearly all lines that concern other keys. A key line that is not ASCII, or
// that removes a key, is taken whole for readKeyLines() to judge.
void Store::splitLinesFor(const QString &foldedKeyPath)
{
    const Units units{m_bytes.constData(), unitWidth(m_encoding)};
    const qsizetype wholeUnits = wholeUnitsEnd();
    const bool asciiKey = std::all_of(foldedKeyPath.cbegin(), foldedKeyPath.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const std::string key = asciiKey ? foldedKeyPath.toLatin1().toStdString() : std::string();
    const qsizetype slash = foldedKeyPath.indexOf(u'\\');
    const KeyUnits keyUnits{textencoding::encode(m_encoding, foldedKeyPath), slash < 0 ? foldedKeyPath.size() : slash};
    std::string path;
    qsizetype taken = -1; // the start of the section being taken
    for (qsizetype from = m_markSize; from < wholeUnits;) {
        const void *found = std::memchr(units.s + from, '[', size_t(wholeUnits - from));
        if (!found)
            break;
        const qsizetype bracket = static_cast<const char *>(found) - units.s;
        from = bracket + 1;
        if ((bracket - m_markSize) % units.width != 0 || units.at(bracket) != u'[')
            continue;
        qsizetype begin = bracket;
        while (begin > m_markSize && isBlank(units.at(begin - units.width)))
            begin -= units.width;
        if (begin > m_markSize && !isLineBreak(units.at(begin - units.width)))
            continue;
        // Outside a section taken, a line of another key is passed over
        // whether it is a key line or not.
        if (taken < 0 && asciiKey && !mayName(units, bracket, wholeUnits, keyUnits))
            continue;
        qsizetype end = bracket + units.width;
        qsizetype close = -1;
        bool ascii = true;
        for (; end < wholeUnits && !isLineBreak(units.at(end)); end += units.width) {
            if (units.at(end) == u']')
                close = end;
            ascii = ascii && units.at(end) < 0x80;
        }
        from = end;
        bool concerns = true;
        if (ascii) {
            if (close < 0)
                continue; // no key line: part of the section before it
            foldedAsciiKeyPath(units, bracket + units.width, close, path);
            concerns = path.starts_with('-') || (asciiKey && isKeyOrBelow(path, key));
        } else {
            const QString text = textencoding::decode(m_encoding, QByteArrayView(m_bytes).sliced(begin, end - begin));
            if (text.trimmed().lastIndexOf(u']') <= 0)
                continue;
        }
        if (taken >= 0)
            appendLines(taken, begin);
        taken = concerns ? begin : -1;
    }
    if (taken >= 0)
        appendLines(taken, m_bytes.size());
}

QString Store::lineText(qsizetype index) const
{
    const Line &line = m_lines.at(index);
    return textencoding::decode(m_encoding, QByteArrayView(m_bytes).sliced(line.begin, line.end - line.begin));
}

bool Store::startsWithBracket(qsizetype index) const
{
    const Line &line = m_lines.at(index);
    const qsizetype width = unitWidth(m_encoding);
    for (qsizetype at = line.begin; at + width <= line.end; at += width) {
        if (width == 2 && m_bytes.at(at + 1) != 0)
            return false;
        const char c = m_bytes.at(at);
        if (c != ' ' && c != '\t' && c != '\v' && c != '\f')
            return c == '[';
    }
    return false;
}

void Store::readKeyLines()
{
    KeyState *current = nullptr; // the key the lines belong to
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (!startsWithBracket(i))
            continue;
        const QString line = lineText(i).trimmed();
        const qsizetype close = line.lastIndexOf(u']');
        if (close <= 0)
            continue;
        if (current)
            current->sections.last().end = i;
        current = nullptr;
        const QString path = canonicalKeyPath(line.mid(1, close - 1));
        if (path.startsWith(u'-')) {
            removeFromState(canonicalKeyPath(path.mid(1)));
        } else if (!path.isEmpty()) { // a key line we cannot read leaves what follows to no key
            KeyState &key = m_keys[folded(path)];
            key.sections.append({i, m_lines.size()});
            current = &key;
        }
    }
}

Store::KeyValues Store::valuesOf(const KeyState &key) const
{
    KeyValues values;
    for (const Section &section : key.sections) {
        values.lastLine = section.header;
        for (qsizetype i = section.header + 1; i < section.end; ++i) {
            const QString line = lineText(i).trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            ValueLine value = readValueLine(line);
            if (value.kind == ValueLine::Kind::Unreadable)
                continue;
            const qsizetype first = i;
            bool removes = value.kind == ValueLine::Kind::Delete;
            if (value.kind == ValueLine::Kind::Set && value.entry.kind == StoreValue::Kind::Other) {
                value.entry.data = joinedContinuation(i, value.entry.data);
                removes = value.entry.data == QLatin1String("-");
            }
            values.lastLine = i;
            if (removes)
                values.byName.erase(folded(value.entry.name));
            else
                values.byName.insert_or_assign(folded(value.entry.name), ValueLines{value.entry, first, i});
        }
    }
    return values;
}

// Binary values (hex:, hex(n):) run over several lines, each but the last
// ending in a backslash. A line that cannot continue them (blank, a key) ends
// them. `index` moves to the value's last line.
QString Store::joinedContinuation(qsizetype &index, QString data) const
{
    const bool binary = data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive);
    while (binary && data.endsWith(u'\\')) {
        data.chop(1);
        const QString next = index + 1 < m_lines.size() ? lineText(index + 1).trimmed() : QString();
        if (next.isEmpty() || next.startsWith(u'['))
            break;
        ++index;
        data += next;
    }
    while (!data.isEmpty() && (data.back().isSpace() || data.back() == u'\\'))
        data.chop(1);
    return data;
}

void Store::removeFromState(const QString &keyPath)
{
    if (keyPath.isEmpty())
        return;
    const QString key = folded(keyPath);
    const QString below = key + u'\\';
    m_keys.erase(key);
    for (auto it = m_keys.lower_bound(below); it != m_keys.end() && it->first.startsWith(below);)
        it = m_keys.erase(it);
}

const Store::KeyState *Store::key(const QString &keyPath) const
{
    const auto it = m_keys.find(folded(canonicalKeyPath(keyPath)));
    return it == m_keys.end() ? nullptr : &it->second;
}

bool Store::exists(const QString &keyPath) const
{
    const QString key = folded(canonicalKeyPath(keyPath));
    if (key.isEmpty())
        return false;
    if (m_keys.count(key))
        return true;
    const QString below = key + u'\\';
    const auto it = m_keys.lower_bound(below);
    return it != m_keys.end() && it->first.startsWith(below);
}

std::optional<StoreValue> Store::value(const QString &keyPath, const QString &name) const
{
    const KeyState *state = key(keyPath);
    if (!state)
        return std::nullopt;
    const KeyValues values = valuesOf(*state);
    const auto it = values.byName.find(folded(name));
    if (it == values.byName.end())
        return std::nullopt;
    return it->second.value;
}

QByteArray Store::encoded(const QString &text, const QString &refused) const
{
    if (const std::optional<QString> character = textencoding::firstUnencodable(m_encoding, text))
        throw Error(refused + textencoding::unencodableReason(m_encoding, *character));
    return textencoding::encode(m_encoding, text);
}

QByteArray Store::lineEnd() const
{
    for (const Line &line : m_lines) {
        if (line.next > line.end)
            return m_bytes.mid(line.end, line.next - line.end);
    }
    return textencoding::encode(m_encoding, m_encoding == Encoding::Utf16LE ? QStringLiteral("\r\n")
                                                                             : QStringLiteral("\n"));
}

qsizetype Store::wholeUnitsEnd() const
{
    return m_bytes.size() - (m_bytes.size() - m_markSize) % unitWidth(m_encoding);
}

void Store::changeBytes(qsizetype from, qsizetype to, const QByteArray &with)
{
    Q_ASSERT(!m_partial);
    QByteArray bytes = m_bytes;
    bytes.replace(from, to - from, with);
    *this = parsed(bytes, m_encoding, m_markSize);
}

void Store::appendKey(const QString &keyPath, const QByteArray &valueLine)
{
    const QByteArray end = lineEnd();
    QByteArray added;
    if (m_lines.isEmpty())
        added += encoded(m_encoding == Encoding::Utf16LE ? QStringLiteral("Windows Registry Editor Version 5.00")
                                                         : QStringLiteral("REGEDIT4"),
                         {})
                 + end;
    else if (m_lines.last().end == m_lines.last().next)
        added += end;
    added += end;
    added += encoded(u'[' + keyPath + u']', QStringLiteral("レジストリキー \"%1\" を作成できません: ").arg(keyPath));
    added += end;
    if (!valueLine.isEmpty())
        added += valueLine + end;
    changeBytes(wholeUnitsEnd(), wholeUnitsEnd(), added);
}

bool Store::create(const QString &keyPath)
{
    if (exists(keyPath))
        return false;
    appendKey(canonicalKeyPath(keyPath), {});
    return true;
}

void Store::setString(const QString &keyPath, const QString &name, const QString &text)
{
    const QString path = canonicalKeyPath(keyPath);
    const KeyState *state = key(path);
    const KeyValues values = state ? valuesOf(*state) : KeyValues();
    const auto found = values.byName.find(folded(name));
    const ValueLines *existing = found == values.byName.end() ? nullptr : &found->second;
    const QString refused = QStringLiteral("レジストリ値 \"%1\" (%2) を書き込めません: ")
                                .arg(name.isEmpty() ? QStringLiteral("(既定)") : name, path);
    const QByteArray line = encoded(valueLineText(existing ? existing->value.name : name, text), refused);
    if (existing) {
        changeBytes(m_lines.at(existing->first).begin, m_lines.at(existing->last).end, line);
    } else if (state) {
        const Line &after = m_lines.at(values.lastLine);
        const qsizetype at = std::min(after.next, wholeUnitsEnd());
        // A binary value whose last line still ends in "\" would run on into
        // our line: a blank line ends it first.
        const QByteArray added = lineText(values.lastLine).trimmed().endsWith(u'\\') ? lineEnd() + line : line;
        changeBytes(at, at, after.next > after.end ? added + lineEnd() : lineEnd() + added);
    } else {
        appendKey(path, line);
    }
}

bool Store::remove(const QString &keyPath)
{
    Q_ASSERT(!m_partial);
    const QString key = folded(canonicalKeyPath(keyPath));
    if (key.isEmpty())
        return false;
    QList<Section> sections;
    if (const auto it = m_keys.find(key); it != m_keys.end())
        sections += it->second.sections;
    const QString below = key + u'\\';
    for (auto it = m_keys.lower_bound(below); it != m_keys.end() && it->first.startsWith(below); ++it)
        sections += it->second.sections;
    if (sections.isEmpty())
        return false;
    std::sort(sections.begin(), sections.end(), [](const Section &a, const Section &b) { return a.header < b.header; });
    QByteArray kept;
    qsizetype from = 0;
    for (const Section &section : sections) {
        kept.append(QByteArrayView(m_bytes).sliced(from, m_lines.at(section.header).begin - from));
        from = section.end < m_lines.size() ? m_lines.at(section.end).begin : m_bytes.size();
    }
    kept.append(QByteArrayView(m_bytes).sliced(from));
    *this = parsed(kept, m_encoding, m_markSize);
    return true;
}

} // namespace registry
