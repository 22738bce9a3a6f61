/*
 * Converts text to and from bytes for each Encoding: UTF-8 and UTF-16LE are handled here, and code
 * page 932 goes to cp932. firstUnencodable encodes and then decodes the text and compares the
 * result with the original, so a character counts as unencodable whenever the round trip changes
 * it. unencodableReason turns that character into the Japanese error text, naming the encoding
 * through name().
 */
#include "TextEncoding.h"

#include "Codec.h"

#include <QList>

namespace textencoding {

QString name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Utf16LE: return QStringLiteral("UTF-16");
    // Cp932 breaks out of the switch to the shared return below, which also covers any value
    // outside the enum.
    case Encoding::Cp932: break;
    }
    return QStringLiteral("Shift-JIS");
}

QString decode(Encoding encoding, QByteArrayView bytes)
{
    switch (encoding) {
    case Encoding::Utf8: return QString::fromUtf8(bytes);
    case Encoding::Utf16LE: {
        // The integer division drops an odd last byte: 5 bytes give 2 units.
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
        return text;
    }
    case Encoding::Cp932: break;
    }
    return cp932::decode(bytes.toByteArray());
}

QByteArray encode(Encoding encoding, const QString &text)
{
    switch (encoding) {
    case Encoding::Utf8: return text.toUtf8();
    case Encoding::Utf16LE: {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text.at(i).unicode();
            bytes[2 * i] = char(unit & 0xFF);
            bytes[2 * i + 1] = char(unit >> 8);
        }
        return bytes;
    }
    case Encoding::Cp932: break;
    }
    return cp932::encode(text);
}

std::optional<QString> firstUnencodable(Encoding encoding, const QString &text)
{
    // The round trip catches both the "?" that cp932::encode writes and the lone surrogates that
    // toUtf8 replaces.
    const auto comesBack = [encoding](const QString &part) { return decode(encoding, encode(encoding, part)) == part; };
    if (comesBack(text))
        return std::nullopt;
    // Growing prefixes, so that a character whose bytes only go wrong beside
    // the next one (a lone lead byte kept from a broken file) is found too.
    for (qsizetype end = 0; end < text.size();) {
        const qsizetype begin = end;
        // A surrogate pair is taken as one step, so the prefix never ends between its halves; a
        // high surrogate at the very end is taken alone.
        end += text.at(begin).isHighSurrogate() && begin + 1 < text.size() ? 2 : 1;
        if (!comesBack(text.left(end)))
            return text.mid(begin, end - begin);
    }
    return text.right(1);
}

QString unencodableReason(Encoding encoding, const QString &character)
{
    // An empty string gives code 0; the hex is padded to at least four digits, so é gives 00E9 and
    // U+20B9F stays 20B9F.
    const char32_t code = character.toUcs4().value(0);
    return QStringLiteral("文字 \"%1\" (U+%2) は %3 で表せません")
        .arg(character, QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'), name(encoding));
}

} // namespace textencoding
