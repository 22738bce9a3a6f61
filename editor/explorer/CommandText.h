#pragma once

#include <QString>
#include <QStringList>

// How a command with its values is written into a scenario source.

// The mnemonic, the values joined by "," and ":" after the last, a line feed
// when newline is set. Nothing is trimmed, quoted or added, except one blank
// after the mnemonic where the two would otherwise read as one longer name
// (commandblank::needsBlank).
QString assembleCommandText(const QString &mnemonic, const QStringList &values, bool newline);

// What a parameterless command inserts: "A" for "A:", "R" for "R:", any
// other mnemonic whole; a line feed after it when newline is set.
QString parameterlessCommandText(const QString &mnemonic, bool newline);
