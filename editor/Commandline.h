#pragma once

#include <QString>
#include <array>

// The catalogue lookup: makes an entry of the command table the current
// command. The descriptions numbered above the entry's count keep what they
// held, since only groups 1 to the count are ever shown.
//
// For a number 1 to 349 it sets the mnemonic and descriptions 1 to count and
// returns the count; any other number returns 0 and changes nothing.
int LookupCommand(int commandNumber, QString &mnemonic, std::array<QString, 10> &descriptions);

// The same on the main window's current command (CommandMnemonic,
// ParamDescriptions).
int LookupCommand(int commandNumber);
