#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// "History.txt" in the folder of an add-in's files: what the add-ins built, for
// the user to read. Code page 932 text, lines ended by CR LF; an entry is
// appended under the file's lock and the file replaced whole, so two add-ins
// sharing the folder do not lose each other's entries.
namespace history {

QString path(const QString &appDir);

// The date in the user's short date form, one blank, the time in the long
// time form, then text (which brings its own leading blank).
QString heading(const QString &text, const QDateTime &when = QDateTime::currentDateTime());

// Appends the lines to the file, creating it when missing. Throws Error
// naming the file when it cannot be written.
void append(const QString &appDir, const QStringList &lines);

// A name as a line of the history or a message shows it: each control
// character, and each byte that is no character, as \xNN, so that a name
// never breaks a line or hides what it holds.
QString printable(const QString &name);

// The file's text; nullopt when there is no history yet.
std::optional<QString> read(const QString &appDir);

} // namespace history
