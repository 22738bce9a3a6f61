#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The settings file shared by the three programs, in the profile (INI)
// format, code page 932. Every access opens the file by its path and closes it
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

    // Throws Error::cannotWrite naming the file when it cannot be written.
    void writeText(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" / "0"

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

// The file with the value of key in section set, every other byte as it was.
// Creates the section and the key as needed; new lines end in CR LF.
QByteArray withValue(const QByteArray &file, const QString &section, const QString &key, const QString &value);

// Decimal, or hexadecimal after "$" or "0x"; nullopt for anything else.
std::optional<int> parseInteger(const QString &text);

} // namespace profile
