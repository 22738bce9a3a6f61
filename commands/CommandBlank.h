#pragma once

#include <string_view>

// Where the engine's language would read a command's name and its first value
// as one longer name, the insertion writes one blank between them. Free of Qt
// so that the help library's syntax lines follow the same rule.
namespace commandblank {

constexpr bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
constexpr bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool isNameCharacter(char32_t c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == U'_'; }

// True when the mnemonic followed directly by a value beginning with
// firstValue would run into one name:
// - a mnemonic ending in a letter before a value beginning with one
//   ("CT V1,0,0:", while "CT1,0,0:" reads right);
// - a named command beginning in lower case before a letter, digit, "_" or
//   "." ("grBlt 0,0,…", "inc _count:");
// - a "~" function before a letter, digit or "_" ("~FS 16:", since "~FS16:"
//   calls the function FS16).
constexpr bool needsBlank(std::string_view mnemonic, char32_t firstValue)
{
    if (mnemonic.empty())
        return false;
    if (isAsciiLetter(static_cast<unsigned char>(mnemonic.back())) && isAsciiLetter(firstValue))
        return true;
    const char first = mnemonic.front();
    if (first >= 'a' && first <= 'z')
        return isNameCharacter(firstValue) || firstValue == U'.';
    if (first == '~')
        return isNameCharacter(firstValue);
    return false;
}

} // namespace commandblank
