#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Code page 932 as the pages hold it.
namespace scompiler::sjis {

inline bool isLead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The place of the first byte of text that starts no character the engine's
// tools read as Shift-JIS, or npos when every byte does.
std::size_t firstInvalid(std::string_view text);

// How the two-byte character code is written into a page: most as they
// are, the duplicates of the NEC and IBM rows as their one preferred form.
// False when it has no form in a page.
bool pageForm(uint16_t code, uint16_t &written);

// A one-byte character that may stand in a source (in a comment) but not in
// a page: no code page 932 form of its character is a single byte.
inline constexpr unsigned char kUnwritableSingle = 0xA0;

// A one-byte character (half-width katakana) that can be written in a page.
inline bool isWritableSingle(unsigned char b)
{
    return b >= 0xA1 && b <= 0xDF;
}

// System 3.5 writes the common hiragana and punctuation as one byte; -1 for
// any other code.
int compacted(uint16_t code);

// The text in UTF-8; bytes that are no character become U+FFFD.
std::string toUtf8(std::string_view text);

// UTF-8 text in code page 932; false when a character has no form there.
bool fromUtf8(std::string_view text, std::string &out);

} // namespace scompiler::sjis
