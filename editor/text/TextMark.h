#pragma once

#include <QString>

// A stretch of a scenario that a check found fault with. Line and column are
// those of the language scanner: the line from 1, the column from 1 and the
// length in bytes of the code page 932 text, as the kit's tools count.
struct TextMark
{
    enum class Kind { Warning, Error };
    int line = 1;
    int column = 1;
    int length = 1;
    Kind kind = Kind::Error;
    QString reason;

    friend bool operator==(const TextMark &, const TextMark &) = default;
};
