#pragma once

#include <QByteArray>

// Sample files of the engine's formats, byte for byte as the format
// reference quotes them.
namespace samples {

// A single-volume archive: link 1 "a.txt" ("content"), link 2 free, link 3
// "very_long_file_name.txt" ("ok"), both stamped 1996-12-19 00:00:00 UTC.
inline QByteArray expectedAld()
{
    QByteArray f(1040, '\0');
    const auto put = [&](int at, const char *hex) { f.replace(at, QByteArray::fromHex(hex).size(), QByteArray::fromHex(hex)); };
    put(0x000, "010000020000030000040000");
    put(0x100, "010100000000010200");
    put(0x200, "20000000070000000040ba933fedbb01612e747874");
    put(0x220, "636f6e74656e74");
    put(0x300, "30000000020000000040ba933fedbb01");
    put(0x310, "766572795f6c6f6e675f66696c655f6e616d652e747874");
    put(0x330, "6f6b");
    put(0x400, "4e4c0100100000000102");
    return f;
}

inline constexpr qint64 kExpectedAldTime = 850953600;

// A 3×3 alpha-only QNT whose stream is one row short; it decodes to the
// grey picture 10 20 30 / 40 50 60 / 70 80 90.
inline QByteArray oddHeightQnt()
{
    return QByteArray::fromHex("514e5400010000003400000000000000" "00000000030000000300000018000000"
                               "01000000000000001100000000000000" "00000000789ce3faf68de1d19b37600c"
                               "002fe2076b");
}

} // namespace samples
