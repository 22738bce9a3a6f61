#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The registry store file in memory: the text of a REGEDIT4 file (or of a
// Windows `reg export`, "Windows Registry Editor Version 5.00", UTF-16LE)
// read into keys and values, and written back as UTF-8 REGEDIT4. Values that
// are not strings (dword:, hex:, hex(n):) and comment lines are kept as they
// stand, so rewriting the store loses nothing it understood.
namespace registry {

struct StoreEntry
{
    enum class Kind {
        String, // a "name"="text" value
        Other,  // a value of another type; data is the text after '='
        Line,   // a comment or a line we do not understand, kept whole
    };
    Kind kind = Kind::Line;
    QString name; // "" is the default value (written @)
    QString data;
};

struct StoreSection
{
    QString path; // the full key path, starting with the root's name
    QList<StoreEntry> entries;

    const StoreEntry *value(const QString &name) const;
    void setString(const QString &name, const QString &text);
};

class Store
{
public:
    // Any bytes are accepted; what does not parse is passed over or kept as
    // a line.
    static Store parse(const QByteArray &bytes);
    QByteArray serialize() const;

    // Full key paths ("HKEY_CURRENT_USER\Software\AliceSoft"); names match
    // without regard to case.
    const StoreSection *section(const QString &keyPath) const;
    StoreSection &sectionCreated(const QString &keyPath);
    // A key exists when it or any key below it has a section.
    bool exists(const QString &keyPath) const;
    // Gives the key and each missing parent below the root a section of its
    // own, as the Windows registry editor writes them; false when all were
    // there.
    bool ensure(const QString &keyPath);
    // Removes the key and all keys below it; false when there was none.
    bool remove(const QString &keyPath);

    QList<StoreSection> sections;
};

// A key path with single backslashes, no leading or trailing ones, names
// without surrounding blanks, and the
// root abbreviations (HKCU, HKCR, HKLM) spelled out.
QString canonicalKeyPath(const QString &path);

} // namespace registry
