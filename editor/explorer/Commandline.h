#pragma once

#include <QString>
#include <array>

// The catalogue lookup: makes an entry of the command table the current
// command; the main window passes its CommandMnemonic and ParamDescriptions.
//
// For a number 1 to 349 it sets the mnemonic and descriptions 1 to count and
// returns the count. The descriptions above the count keep what they held,
// since only groups 1 to the count are ever shown. Any other number returns 0
// and changes nothing.
int LookupCommand(int commandNumber, QString &mnemonic, std::array<QString, 10> &descriptions);

// The one-point help of a command (1 to 349) as the help library writes it,
// in plain lines: what the explorer's help pane and the text's hover show.
// "" for any other number.
QString commandHelp(int commandNumber);
