#pragma once

#include <string>
#include <vector>

// The open kit's compiler as vesk-compile runs it: the sources that the
// compiler header of a base header's last "#CANT" block lists, compiled into
// one object per source in the object folder, named as the source list
// editor names them in the linker header, and the debug symbols beside the
// scenario archive that the "#NL" block names. Standard C++: the tool loads
// no Qt. Paths are the file system's bytes (UTF-8); header lines are code
// page 932.
namespace compiling {

// The object the linker header names for a compiler header entry: the
// entry with ".sco" in place of its extension.
std::string objectNameOf(const std::string &entry);

// The engine version the pages are built for, "3.5", "3.6" or "3.8": that of
// the kit chosen in the settings file ("System" in [VESK]) of the working
// folder, else of the settings file beside our program; System 3.5's when
// none is chosen.
std::string systemVersion(const std::string &workingFolder, const std::string &ownFolder);

// Compiles the project. Every message of the compiler goes to standard error
// as "FILE line N column M: message" (FILE absolute, M counted in code page
// 932 bytes), each followed by its line and a caret under the place. Throws
// toolframe::Failure (in Japanese) when a header is missing or malformed, a
// source cannot be read, compiling failed or an output cannot be written; the
// objects of the project's sources and the debug symbols are then removed,
// so that a link does not pack those of an earlier build.
void compile(const std::string &baseHeaderPath, const std::string &ownFolder);

} // namespace compiling
