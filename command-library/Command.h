#pragma once

#include <cstdint>

// The command help library: the help text of each engine command and the
// command each row of the editor's explorer tree stands for. The editor links
// against it, so a replacement only has to keep these two entry points.
#if defined(_WIN32)
#define COMMAND_API __declspec(dllexport)
#else
#define COMMAND_API __attribute__((visibility("default")))
#endif

extern "C" {

// The command number (1 to 349) of the tree row with this 0-based index (row
// number less 1). Category rows and indexes outside the tree give 0.
COMMAND_API std::int32_t SysCommandID(std::int32_t rowIndex);

// The help text of a command number 1 to 349: zero-terminated code page 932,
// several lines separated by CR LF. The library owns the text and keeps it
// for the whole run; callers copy it. Other numbers give an empty text.
COMMAND_API const char *SysCommandHelp(std::int32_t commandNumber);

}
