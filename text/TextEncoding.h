#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The encodings of the text files that Windows tools and editors hand us:
// code page 932, UTF-8 and UTF-16LE. A file keeps the encoding it came in, so a
// value written into it must come back the same through that encoding.
namespace textencoding {

enum class Encoding { Cp932, Utf8, Utf16LE };

// "Shift-JIS", "UTF-8", "UTF-16", as the error texts name them.
QString name(Encoding encoding);

// UTF-16LE: the little-endian units; an odd last byte is not read.
QString decode(Encoding encoding, QByteArrayView bytes);
QByteArray encode(Encoding encoding, const QString &text);

// The first character of text (a whole surrogate pair counts as one) that
// would not read back the same once encoded; nullopt when all would.
std::optional<QString> firstUnencodable(Encoding encoding, const QString &text);

// 「文字 "é" (U+00E9) は Shift-JIS で表せません」
QString unencodableReason(Encoding encoding, const QString &character);

} // namespace textencoding
