/*
 * Checks, converts and compacts code page 932 text. firstInvalid and pageForm consult the
 * character table to validate source bytes and pick a page's written form, and compacted gives the
 * one-byte forms System 3.5 writes. toUtf8 uses the built-in Unicode tables, and fromUtf8 uses
 * iconv.
 */
#include "Sjis.h"

#include "SjisTable.h"
#include "SjisUnicodeTable.h"

#include <iconv.h>

namespace scompiler::sjis {

std::size_t firstInvalid(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Single bytes pass, 0xA0 included, which a source may hold though a page may not.
        if (b < 0x80 || b == kUnwritableSingle || isWritableSingle(b)) {
            ++i;
            continue;
        }
        // A high byte that leads nothing, or a lead as the last byte, is where validity ends.
        if (!isLead(b) || i + 1 == text.size())
            return i;
        const uint16_t code = uint16_t(b << 8 | static_cast<unsigned char>(text[i + 1]));
        if (!table::isCharacter(code))
            return i;
        i += 2;
    }
    return std::string_view::npos;
}

bool pageForm(uint16_t code, uint16_t &written)
{
    // On false, written keeps whatever it held.
    if (!table::isCharacter(code))
        return false;
    written = table::preferredForm(code);
    return true;
}

int compacted(uint16_t code)
{
    // Hiragana 0x829F..0x82F1 in order, 0 where the character keeps two bytes
    // (the voiced ones).
    static const unsigned char kHiragana[] = {
        0xA7, 0xB1, 0xA8, 0xB2, 0xA9, 0xB3, 0xAA, 0xB4, 0xAB, 0xB5, 0xB6, 0, 0xB7, 0, 0xB8, 0, 0xB9, 0,
        0xBA, 0, 0xBB, 0, 0xBC, 0, 0xBD, 0, 0xBE, 0, 0xBF, 0, 0xC0, 0, 0xC1, 0, 0xAF, 0xC2, 0, 0xC3, 0,
        0xC4, 0, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0, 0, 0xCB, 0, 0, 0xCC, 0, 0, 0xCD, 0, 0, 0xCE, 0,
        0, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xAC, 0xD4, 0xAD, 0xD5, 0xAE, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,
        0xDB, 0, 0xDC, 0, 0, 0xA6, 0xDD};
    switch (code) {
    case 0x8140: return 0x20;
    case 0x8141: return 0xA4;
    case 0x8142: return 0xA1;
    case 0x8145: return 0xA5;
    case 0x815B: return 0xB0;
    case 0x8175: return 0xA2;
    case 0x8176: return 0xA3;
    default: break;
    }
    // The table is indexed by distance from 0x829F; a 0 entry gives -1, like codes outside the
    // range.
    if (code >= 0x829F && code <= 0x82F1) {
        const unsigned char b = kHiragana[code - 0x829F];
        return b ? b : -1;
    }
    return -1;
}

namespace {

constexpr uint16_t kNoCharacter = 0xFFFF;

uint16_t unicodeOf(unsigned char lead, unsigned char second)
{
    // Seconds run 0x40..0xFC, 189 columns per lead.
    if (second < 0x40 || second > 0xFC)
        return kNoCharacter;
    // Leads 0x81..0x9F are rows 0..30 and 0xE0..0xFC rows 31..59; lead 0xE0 with second 0x41 gives
    // index 31*189+1 = 5860.
    const unsigned row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31;
    return table::kDoubleUnicode[row * 189 + (second - 0x40u)];
}

void appendUtf8(std::string &out, uint32_t c)
{
    // Codes are at most 16 bits, so three bytes suffice; 0x800 becomes E0 A0 80.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string toUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3 / 2 + 16);
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (isLead(b) && i + 1 < text.size()) {
            // A pair whose table entry is empty falls through, and its lead is converted alone.
            if (const uint16_t c = unicodeOf(b, static_cast<unsigned char>(text[i + 1])); c != kNoCharacter) {
                appendUtf8(out, c);
                i += 2;
                continue;
            }
        }
        // A lead without its second is no character, and the second read
        // on its own. 0xA0, which the converter does not read, is the
        // half-width "｠" as the open compiler reads it.
        const uint16_t c = table::kSingleUnicode[b];
        appendUtf8(out, c != kNoCharacter ? c : b == kUnwritableSingle ? 0xFF60 : 0xFFFD);
        ++i;
    }
    return out;
}

// Through the C library's converter, loaded at the first call: only the
// decompiler's names go this way, never a compile.
bool fromUtf8(std::string_view text, std::string &out)
{
    // Opened once, on the first call, and shared by every later call.
    static iconv_t converter = iconv_open("CP932", "UTF-8");
    // A UTF-8 character takes at least one byte and its code page 932 form at most two, so twice
    // the input is room enough.
    out.assign(text.size() * 2 + 4, '\0');
    auto *in = const_cast<char *>(text.data());
    std::size_t left = text.size();
    char *to = out.data();
    std::size_t room = out.size();
    // Clears state left by an earlier conversion.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const bool converted = iconv(converter, &in, &left, &to, &room) != std::size_t(-1);
    // On failure out keeps what was converted before the stopping character.
    out.resize(out.size() - room);
    return converted;
}

} // namespace scompiler::sjis
