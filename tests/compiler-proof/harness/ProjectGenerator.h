#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Scenario projects made at random from a seed, for comparing two compilers
// of the language on many programs: the same seed and version always give
// the same project, byte for byte (with the standard library's distributions
// of this build: g++'s).
namespace compilerproof {

enum class Version { System35, System36, System38 };
inline constexpr Version kVersions[] = {Version::System35, Version::System36, Version::System38};

// The compiler's name of the target ("3.5", "3.6", "3.8").
const char *versionName(Version version);

struct SourceFile
{
    std::string path;  // as the compiler header lists it
    std::string bytes; // code page 932
    bool operator==(const SourceFile &) const = default;
};

struct Project
{
    Version version = Version::System35;
    std::string compilerHeader; // the bytes of COMP.HED
    std::vector<SourceFile> sources;
};

// One to four pages (a.adv, b.adv, …) and the compiler header listing them:
// a valid program of the version's language that uses labels, jumps and
// calls, page jumps and calls, functions with parameters and results, menus,
// conditions, loops, every assignment and expression operator, arrays,
// constants, numbers of every encoded size, messages and strings (with
// double-byte characters whose second byte is '\' or '|'), data, comments
// and commands of the catalogue. Every variable read is assigned somewhere,
// every label and function used is defined once.
Project generateProject(uint32_t seed, Version version);

} // namespace compilerproof
