#pragma once

#include "TextEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <optional>

// The registry store file: a REGEDIT4 file, or a Windows `reg export`
// ("Windows Registry Editor Version 5.00"), as users and Windows tools write
// it. It is read in the encoding it came in (UTF-16LE or UTF-8, with or without
// a byte-order mark, or code page 932 when it is not UTF-8) with CR LF, LF or
// lone CR line ends, and a change touches only the lines of the value or key
// it changes: every other byte of the file stays as it was, lines we do not
// understand and values under a key line we cannot read included.
//
// The file is read the way the registry editor imports it, top to bottom:
// "[key]" opens a key (and makes its parents exist), "[-key]" removes it with
// its subkeys, "name"=- removes a value, and a later value of the same name
// wins. Binary values run on over lines that end in "\".
namespace registry {

struct StoreValue
{
    enum class Kind {
        String, // "name"="text"; data is the text
        Other,  // dword:, hex:, hex(n):; data is the text after '=', continued lines joined
    };
    Kind kind = Kind::String;
    QString name; // "" is the default value (written @)
    QString data;
};

class Store
{
public:
    // Any bytes are accepted.
    static Store parse(const QByteArray &bytes);
    // The store as far as one key goes, for reading it: exists() and value()
    // of that key answer as parse()'s store would, but only the lines of the
    // key, of the keys below it and of key removals are read, so that a read
    // from a large store costs little more than a search of its bytes. The
    // changes need parse().
    static Store parseFor(const QByteArray &bytes, const QString &keyPath);
    // The file as it is now: the bytes given to parse() until something
    // changed.
    const QByteArray &bytes() const { return m_bytes; }

    // Full key paths ("HKEY_CURRENT_USER\Software\AliceSoft", or in any
    // form canonicalKeyPath() accepts); key and value names match without
    // regard to case. A key exists when it or any key below it has a key line.
    bool exists(const QString &keyPath) const;
    std::optional<StoreValue> value(const QString &keyPath, const QString &name) const;

    // The changes throw Error naming the value or key, and leave the store as
    // it was, when the file's encoding cannot hold a character of it.
    // Adds the key at the end of the file; false when it existed.
    bool create(const QString &keyPath);
    // Replaces the lines of the value, or adds its line after the key's last
    // value, or adds the key with it at the end of the file.
    void setString(const QString &keyPath, const QString &name, const QString &text);
    // Removes the lines of the key and of all keys below it; false when there
    // was none.
    bool remove(const QString &keyPath);

private:
    // Byte offsets of one line: its text [begin, end), its line end [end, next).
    struct Line
    {
        qsizetype begin, end, next;
    };
    struct ValueLines
    {
        StoreValue value;
        qsizetype first, last; // line indices
    };
    struct Section
    {
        qsizetype header, end; // line indices, the end excluded
    };
    struct KeyState
    {
        QList<Section> sections; // the key's lines since it was last removed
    };
    struct KeyValues
    {
        std::map<QString, ValueLines> byName; // by case-folded name
        qsizetype lastLine = 0;               // where a new value goes after
    };

    static Store parsed(const QByteArray &bytes, textencoding::Encoding encoding, qsizetype markSize);
    void splitLines();
    // The lines of [from, to), which starts a line and ends one or the file.
    void appendLines(qsizetype from, qsizetype to);
    // Only the lines of the sections whose key line may concern the key.
    void splitLinesFor(const QString &foldedKeyPath);
    // Only key lines are read for the whole file; a key's values are read
    // when they are asked for, so that reading one value costs little more
    // than finding the line breaks.
    void readKeyLines();
    bool startsWithBracket(qsizetype index) const;
    KeyValues valuesOf(const KeyState &key) const;
    QString lineText(qsizetype index) const;
    QString joinedContinuation(qsizetype &index, QString data) const;
    // The text in the file's encoding; refused (the start of the error text)
    // names what is written when a character cannot be held.
    QByteArray encoded(const QString &text, const QString &refused) const;
    // The file's own line end, for the lines we add.
    QByteArray lineEnd() const;
    // Where the file's whole characters end: an odd last byte of a UTF-16 file
    // stays behind what we add.
    qsizetype wholeUnitsEnd() const;
    void changeBytes(qsizetype from, qsizetype to, const QByteArray &with);
    void appendKey(const QString &keyPath, const QByteArray &valueLine);
    const KeyState *key(const QString &keyPath) const;
    void removeFromState(const QString &keyPath);

    QByteArray m_bytes;
    textencoding::Encoding m_encoding = textencoding::Encoding::Utf8;
    qsizetype m_markSize = 0;
    QList<Line> m_lines;
    bool m_partial = false; // made by parseFor()
    // Live keys by case-folded path; sorted, so that a key's subkeys follow it.
    std::map<QString, KeyState> m_keys;
};

// A key path with single backslashes, no leading or trailing ones, names
// without surrounding blanks, and the root abbreviations (HKCU, HKCR, HKLM)
// spelled out.
QString canonicalKeyPath(const QString &path);

} // namespace registry
