#pragma once

#include <functional>
#include <string>

// The open kit's decompiler as vesk-decompile runs it: a game folder made
// into a project folder laid out as the editor's new-project command lays
// one out, that builds the same game again. Standard C++: the tool loads no
// Qt. Paths are the file system's bytes (UTF-8).
//
// What it writes into the project folder (which must be empty or new):
//   DIR.HED               the base header (#NAME, #CANT, #NL), written last
//   NAMECOMP.HED          the compiler header, one source a page
//   *.adv                 the sources, in the folders their pages name
//   obj/NAMELINK.HED      the linker header of the scenario's pages
//   game/                 the game folder: its files that are no archive
//   NAMEGA/ …             each other archive's members, with LINK.HED
//   NAMEGA_DIR.HED …      and the base header that has vesk-link build it
//   Vesk.ini              the kit of the scenario's version ([VESK] System)
// On failure nothing it wrote stays.
namespace decompiling {

// Progress and notes, one line each (UTF-8).
using Tell = std::function<void(const std::string &line)>;

// Throws toolframe::Failure in Japanese.
void decompileGame(const std::string &gameFolder, const std::string &projectFolder, const Tell &tell);

} // namespace decompiling
