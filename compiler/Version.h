#pragma once

#include <string>

namespace scompiler {

// The engine the pages are built for: its rules of the language and the
// four letters at the start of every page.
enum class Version { System35, System36, System38 };

inline const char *magicOf(Version v)
{
    return v == Version::System35 ? "S351" : v == Version::System36 ? "S360" : "S380";
}

// "3.5", "3.6" or "3.8"; false for anything else.
inline bool parseVersion(const std::string &text, Version &v)
{
    if (text == "3.5")
        v = Version::System35;
    else if (text == "3.6")
        v = Version::System36;
    else if (text == "3.8")
        v = Version::System38;
    else
        return false;
    return true;
}

} // namespace scompiler
