#pragma once

#include "Version.h"

#include <string>
#include <string_view>
#include <vector>

// The engine's commands as the compiler writes them: the bytes that name a
// command in a page and the kinds of its arguments, by name and engine
// version. Commands whose arguments depend on a leading number (B, J, PF, PW,
// PT, SG, SX, UP, ZT) and G are read by the statement compiler itself.
namespace scompiler {

// Argument kinds, one letter each:
//   e  any expression            v  a variable (optionally indexed)
//   n  a number literal, one raw byte
//   s  text ended by ':'         z  text ended by a zero byte
//   o  text between zero bytes, each byte's halves swapped
//   F  a function: its page and address
struct CommandForm
{
    std::string bytes;       // what names the command in the page
    std::string_view kinds;  // its arguments, in order; empty: none
};

// Every name findCommand knows for the version, and the names of the
// commands with sub-commands (and G), which the statement compiler reads.
std::vector<std::string> commandNames(Version version);

// The command of that name for the version, if there is one.
bool findCommand(std::string_view name, Version version, CommandForm &form);

// What the leading number of a command with sub-commands selects: the kinds
// of the arguments after it, or nullptr for a number the command lacks.
// SX reads two numbers: its second picks the form (see subForm below).
bool hasSubCommands(std::string_view name);
const char *subCommandKinds(std::string_view name, int number, Version version);

} // namespace scompiler
