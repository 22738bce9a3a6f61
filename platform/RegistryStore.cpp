#include "RegistryStore.h"

#include <QStringDecoder>
#include <QStringList>

#include <utility>

namespace registry {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isBelow(const QString &path, const QString &ancestor)
{
    return path.size() > ancestor.size() && path.at(ancestor.size()) == u'\\'
           && path.startsWith(ancestor, Qt::CaseInsensitive);
}

QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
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

bool isHeaderLine(const QString &line)
{
    return line == QLatin1String("REGEDIT4")
           || line.startsWith(QLatin1String("Windows Registry Editor Version"));
}

// What one value line of a section says.
struct ValueLine
{
    enum class Kind { Set, Delete, Unreadable } kind = Kind::Unreadable;
    StoreEntry entry;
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
        result.entry.kind = StoreEntry::Kind::String;
    } else if (rest == QLatin1String("-")) {
        result.kind = ValueLine::Kind::Delete;
        return result;
    } else {
        result.entry.kind = StoreEntry::Kind::Other;
        result.entry.data = rest;
    }
    result.kind = ValueLine::Kind::Set;
    return result;
}

void removeValue(StoreSection &section, const QString &name)
{
    section.entries.removeIf([&](const StoreEntry &e) {
        return e.kind != StoreEntry::Kind::Line && sameName(e.name, name);
    });
}

void setValue(StoreSection &section, const StoreEntry &entry)
{
    for (StoreEntry &e : section.entries) {
        if (e.kind != StoreEntry::Kind::Line && sameName(e.name, entry.name)) {
            e.kind = entry.kind;
            e.data = entry.data;
            return;
        }
    }
    section.entries.append(entry);
}

// Binary values (hex:, hex(n):) run over several lines, each but the last
// ending in a backslash. A line that cannot continue them (blank, a key) ends
// them.
QString joinContinuation(const QStringList &lines, qsizetype &index, QString data)
{
    const bool binary = data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive);
    while (binary && data.endsWith(u'\\')) {
        data.chop(1);
        const QString next = index + 1 < lines.size() ? lines.at(index + 1).trimmed() : QString();
        if (next.isEmpty() || next.startsWith(u'['))
            break;
        ++index;
        data += next;
    }
    while (!data.isEmpty() && (data.back().isSpace() || data.back() == u'\\'))
        data.chop(1);
    return data;
}

} // namespace

QString canonicalKeyPath(const QString &path)
{
    QStringList parts;
    for (const QString &part : path.split(u'\\')) {
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    }
    if (parts.isEmpty())
        return {};
    static const struct { const char *shortName; const char *longName; } roots[] = {
        {"HKCU", "HKEY_CURRENT_USER"},
        {"HKCR", "HKEY_CLASSES_ROOT"},
        {"HKLM", "HKEY_LOCAL_MACHINE"},
        {"HKU", "HKEY_USERS"},
        {"HKCC", "HKEY_CURRENT_CONFIG"},
    };
    for (const auto &root : roots) {
        if (sameName(parts.first(), QLatin1String(root.shortName))
            || sameName(parts.first(), QLatin1String(root.longName)))
            parts.first() = QLatin1String(root.longName);
    }
    return parts.join(u'\\');
}

const StoreEntry *StoreSection::value(const QString &name) const
{
    for (const StoreEntry &e : entries) {
        if (e.kind != StoreEntry::Kind::Line && sameName(e.name, name))
            return &e;
    }
    return nullptr;
}

void StoreSection::setString(const QString &name, const QString &text)
{
    setValue(*this, StoreEntry{StoreEntry::Kind::String, name, text});
}

Store Store::parse(const QByteArray &bytes)
{
    Store store;
    const QStringList lines = decode(bytes).split(u'\n');
    qsizetype current = -1; // the section the value lines belong to; -1: none
    bool firstLine = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        if (std::exchange(firstLine, false) && isHeaderLine(line))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            if (close > 0) {
                const QString path = canonicalKeyPath(line.mid(1, close - 1));
                current = -1;
                if (path.startsWith(u'-')) {
                    store.remove(canonicalKeyPath(path.mid(1)));
                    continue;
                }
                if (path.isEmpty())
                    continue;
                store.sectionCreated(path);
                for (current = 0; !sameName(store.sections.at(current).path, path); ++current) {}
                continue;
            }
        }
        if (current < 0)
            continue; // outside any key, or inside a removed one
        StoreSection &section = store.sections[current];
        if (line.startsWith(u';')) {
            section.entries.append(StoreEntry{StoreEntry::Kind::Line, {}, line});
            continue;
        }
        ValueLine value = readValueLine(line);
        switch (value.kind) {
        case ValueLine::Kind::Set:
            if (value.entry.kind == StoreEntry::Kind::Other) {
                value.entry.data = joinContinuation(lines, i, value.entry.data);
                if (value.entry.data == QLatin1String("-")) {
                    removeValue(section, value.entry.name);
                    break;
                }
            }
            setValue(section, value.entry);
            break;
        case ValueLine::Kind::Delete:
            removeValue(section, value.entry.name);
            break;
        case ValueLine::Kind::Unreadable:
            section.entries.append(StoreEntry{StoreEntry::Kind::Line, {}, line});
            break;
        }
    }
    return store;
}

QByteArray Store::serialize() const
{
    QString text = QStringLiteral("REGEDIT4\n");
    for (const StoreSection &section : sections) {
        text += u'\n' + (u'[' + section.path + u']') + u'\n';
        for (const StoreEntry &e : section.entries) {
            if (e.kind == StoreEntry::Kind::Line) {
                text += e.data;
            } else {
                text += e.name.isEmpty() ? QStringLiteral("@") : quoted(e.name);
                text += u'=';
                text += e.kind == StoreEntry::Kind::String ? quoted(e.data) : e.data;
            }
            text += u'\n';
        }
    }
    return text.toUtf8();
}

const StoreSection *Store::section(const QString &keyPath) const
{
    for (const StoreSection &s : sections) {
        if (sameName(s.path, keyPath))
            return &s;
    }
    return nullptr;
}

StoreSection &Store::sectionCreated(const QString &keyPath)
{
    for (StoreSection &s : sections) {
        if (sameName(s.path, keyPath))
            return s;
    }
    sections.append(StoreSection{keyPath, {}});
    return sections.last();
}

bool Store::exists(const QString &keyPath) const
{
    for (const StoreSection &s : sections) {
        if (sameName(s.path, keyPath) || isBelow(s.path, keyPath))
            return true;
    }
    return false;
}

bool Store::ensure(const QString &keyPath)
{
    const QStringList parts = keyPath.split(u'\\');
    bool added = false;
    for (qsizetype n = 2; n <= parts.size(); ++n) {
        const QString path = parts.first(n).join(u'\\');
        if (!section(path)) {
            sections.append(StoreSection{path, {}});
            added = true;
        }
    }
    return added;
}

bool Store::remove(const QString &keyPath)
{
    if (keyPath.isEmpty())
        return false;
    return sections.removeIf([&](const StoreSection &s) {
        return sameName(s.path, keyPath) || isBelow(s.path, keyPath);
    }) > 0;
}

} // namespace registry
