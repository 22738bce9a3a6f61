#pragma once

#include <string>

// Reading one value of the settings file (Vesk.ini, its name matched without
// regard to case) in standard C++, for the kit tools that load no Qt. The
// file is code page 932, or UTF-8 or UTF-16LE after a byte-order mark;
// sections and keys are matched without regard to case, as Windows does.
namespace plainsettings {

// False when the folder has no settings file or the file no such value.
bool readValue(const std::string &folder, const std::string &section, const std::string &key, std::string &value);

} // namespace plainsettings
