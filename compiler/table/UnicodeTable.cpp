// Writes the header that tells the compiler, without a converter at run
// time, what the C library's converter makes of each code of code page 932:
// the Unicode character of every byte and of every two-byte code, 0xFFFF
// where it reads none. Run at build time, so the compiler reads sources as
// that converter does and a compile loads no converter module.
//
//   sjis-unicode-table OUTPUT
#include <cstdint>
#include <cstdio>
#include <iconv.h>

namespace {

// The character of the bytes, or 0xFFFF when the converter reads them as
// no character or as more than one.
uint32_t characterOf(iconv_t converter, const unsigned char *bytes, std::size_t count)
{
    char32_t out[2];
    auto *in = reinterpret_cast<char *>(const_cast<unsigned char *>(bytes));
    auto *to = reinterpret_cast<char *>(out);
    std::size_t left = count, room = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &left, &to, &room) == std::size_t(-1) || left != 0 || room != sizeof out - 4)
        return 0xFFFF;
    return out[0] > 0xFFFF ? 0xFFFF : out[0];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    iconv_t converter = iconv_open("UTF-32LE", "CP932");
    FILE *out = std::fopen(argv[1], "w");
    if (converter == iconv_t(-1) || !out)
        return 1;
    std::fprintf(out, "// Made at build time by compiler/table/UnicodeTable.cpp.\n#pragma once\n#include <cstdint>\n"
                      "namespace scompiler::sjis::table {\n");
    std::fprintf(out, "inline constexpr uint16_t kSingleUnicode[256] = {");
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        std::fprintf(out, "%s0x%04X,", b % 16 ? "" : "\n", unsigned(characterOf(converter, &byte, 1)));
    }
    std::fprintf(out, "\n};\n// Leads 0x81-0x9F and 0xE0-0xFC, each with the seconds 0x40-0xFC.\n"
                      "inline constexpr uint16_t kDoubleUnicode[60 * 189] = {");
    int written = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead == 0xA0)
            lead = 0xE0;
        for (unsigned second = 0x40; second <= 0xFC; ++second) {
            const unsigned char code[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(second)};
            std::fprintf(out, "%s0x%04X,", written++ % 16 ? "" : "\n", unsigned(characterOf(converter, code, 2)));
        }
    }
    std::fprintf(out, "\n};\n} // namespace scompiler::sjis::table\n");
    iconv_close(converter);
    return std::fclose(out) == 0 ? 0 : 1;
}
