#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Code page 932 (Shift-JIS) text, the encoding of every file the programs
// share with the kit. The mapping is glibc's "CP932", made lossless: any bytes
// decode, and decoding then encoding gives the same bytes back, so a file
// opened and saved unedited is unchanged whatever it holds.
//
// A byte that does not start a character, or a two-byte sequence that is not
// a character or whose character would be written back as other bytes (the
// NEC and IBM duplicates of 0xED40.., 0xEEEF.., 0xFA40..), becomes one
// placeholder character per byte: U+10FE00 plus the byte value (private use;
// unlike U+10FFxx it holds no noncharacters, which text widgets reject). Encoding
// writes a placeholder back as its byte.
namespace cp932 {

inline constexpr char32_t kPlaceholderBase = 0x10FE00;

QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

// The same mapping straight to and from UTF-8, for large documents.
QByteArray decodeToUtf8(const QByteArray &bytes);
QByteArray encodeFromUtf8(const QByteArray &utf8);
// The UTF-8 form handed to receiver in pieces of at most pieceSize bytes
// (or 16), each ending at a character's end, so that a large
// document is never held twice.
void decodeToUtf8(const QByteArray &bytes, qsizetype pieceSize, const std::function<void(QByteArrayView)> &receiver);
// The size of the UTF-8 form.
qsizetype utf8Size(const QByteArray &bytes);

// False when a character has no code page 932 form; encode writes "?" for it.
bool canEncode(const QString &text);

// The byte a placeholder stands for, or -1 when the code point is none.
int placeholderByte(char32_t codePoint);
// The text with each placeholder written as \xNN, for messages that name
// what a file holds.
QString withBytesShown(const QString &text);

} // namespace cp932
