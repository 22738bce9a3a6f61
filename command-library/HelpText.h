#pragma once

#include <string>

// The help text of a catalogue entry as UTF-8, lines separated by CR LF:
// what the command does (its tree caption and category), the syntax as the
// editor's insertion writes it, and one line per parameter with its
// description and the kind of value it takes.
std::string helpText(int commandNumber);
