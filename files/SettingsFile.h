#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The settings file shared by the three programs, in the profile (INI)
// format: code page 932, or UTF-8 or UTF-16LE when the file starts with such a
// byte-order mark. Every access opens the file by its path and closes it
// again; nothing is kept open or cached between accesses.
class SettingsFile
{
public:
    // The file is the one in folder whose name is "vesk.ini" without regard to
    // letter case; when there is none, "Vesk.ini" (created on first write).
    explicit SettingsFile(const QString &folder);
    QString path() const;

    QString readText(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Throws Error::cannotWrite naming the file when it cannot be written,
    // and an Error naming the key and the character when the value would not
    // read back the same (a line break, or a character the file's encoding
    // cannot hold); the file is then left as it was.
    void writeText(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    // Several keys (key, text) in one change of the file: when one of them
    // cannot be written, none is.
    void writeTexts(const QString &section, const QList<std::pair<QString, QString>> &values);
    // How writeBool stores a boolean: "1" or "0".
    static QString boolText(bool value);

private:
    QString m_folder;
};

// The profile format itself, on the bytes of a file.
namespace profile {

// A read text value is at most this many bytes of code page 932 long.
inline constexpr int kMaxValueBytes = 2047;

// The value of key in section: the first such section and the first such key
// in it count, names match without regard to case, surrounding blanks do not
// count, and matching quotes around the value are dropped. Cut at
// kMaxValueBytes. nullopt when there is no such key.
std::optional<QString> readValue(const QByteArray &file, const QString &section, const QString &key);

// The file with the value of key in section set, every other byte as it was
// and in the file's encoding. Creates the section and the key as needed; new
// lines end in CR LF. Throws Error naming the key and the character when the
// value would not read back the same.
QByteArray withValue(const QByteArray &file, const QString &section, const QString &key, const QString &value);

// Decimal, or hexadecimal after "$" or "0x"; nullopt for anything else.
std::optional<int> parseInteger(const QString &text);

} // namespace profile
