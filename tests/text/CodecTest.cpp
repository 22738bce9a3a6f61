#include "Codec.h"

#include <QList>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <iconv.h>

namespace {

QString placeholder(uint8_t byte)
{
    return QString::fromUcs4(std::u32string{cp932::kPlaceholderBase + byte}.data(), 1);
}

QByteArray twoBytes(int first, int second)
{
    QByteArray bytes;
    bytes.append(char(first)).append(char(second));
    return bytes;
}

QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// glibc's own answer, for comparison.
QByteArray iconvToUtf8(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    QByteArray out(bytes.size() * 4 + 16, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    char *at = out.data();
    size_t inLeft = size_t(bytes.size()), outLeft = size_t(out.size());
    const size_t result = iconv(cd, &in, &inLeft, &at, &outLeft);
    iconv_close(cd);
    return result == size_t(-1) ? QByteArray("<iconv failed>") : out.left(at - out.constData());
}

TEST(Codec, DecodesCharactersAndMarksWhatHasNoExactForm)
{
    struct Case
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain ASCII \\ ~", QStringLiteral("plain ASCII \\ ~")},
        {"\x95\x5C", QStringLiteral("表")},
        {"\xB1\xDF", QStringLiteral("ｱﾟ")},
        {"\x81\x40", QStringLiteral("　")},
        {"\xFA\x5C", QString(QChar(0x7E8A))},             // IBM extension: the form that encodes back
        {"\xED\x40", placeholder(0xED) + placeholder(0x40)}, // NEC-selected duplicate of 0xFA5C
        {"\xEE\xF9", placeholder(0xEE) + placeholder(0xF9)}, // duplicate of 0x81CA
        {"\x87\x90", placeholder(0x87) + placeholder(0x90)}, // NEC duplicate of 0x81E0
        {"\x81\xCA", QStringLiteral("￢")},
        {"\xF0\x40", QString(QChar(0xE000))},              // user-defined area
        {"\x85\x40", placeholder(0x85) + placeholder(0x40)}, // unassigned
        {"\x81\r\n", placeholder(0x81) + QStringLiteral("\r\n")}, // a line break is never swallowed
        {"a\x81", QStringLiteral("a") + placeholder(0x81)},
        {"\x80\xA0\xFD\xFE\xFF", placeholder(0x80) + placeholder(0xA0) + placeholder(0xFD) + placeholder(0xFE) + placeholder(0xFF)},
        {QByteArray("a\0b\rc", 5), QString::fromUtf16(u"a\0b\rc", 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(cp932::decode(c.bytes), c.text);
        EXPECT_EQ(cp932::decodeToUtf8(c.bytes), c.text.toUtf8());
        EXPECT_EQ(cp932::encode(c.text), c.bytes);
        EXPECT_TRUE(cp932::canEncode(c.text));
    }
}

TEST(Codec, EveryByteSequenceComesBackUnchanged)
{
    // Every one- and two-byte combination, then random bytes of all kinds.
    QByteArray all;
    for (int lead = 0; lead < 256; ++lead)
        for (int trail = 0; trail < 256; ++trail)
            all += twoBytes(lead, trail);
    // Unassigned pairs with an ASCII second byte: eight bytes of UTF-8 for two.
    QList<QByteArray> inputs{all, all.mid(1), QByteArray("\xEC\x56").repeated(100000)};
    for (quint32 seed = 1; seed <= 20; ++seed)
        inputs.append(randomBytes(seed, 1 + int(seed) * 997));

    for (const QByteArray &bytes : inputs) {
        const QString text = cp932::decode(bytes);
        ASSERT_EQ(cp932::encode(text), bytes);
        ASSERT_TRUE(cp932::canEncode(text));
        const QByteArray utf8 = cp932::decodeToUtf8(bytes);
        ASSERT_EQ(utf8, text.toUtf8());
        ASSERT_EQ(cp932::encodeFromUtf8(utf8), bytes);
    }
}

TEST(Codec, LargeTextComesInPiecesThatEndWithACharacter)
{
    // Long ASCII runs, katakana (one byte to three), kanji, and bytes that
    // become four-byte placeholders, so pieces end in every kind.
    const QByteArray bytes = QByteArray("ab").repeated(40) + QByteArray("\xB1\x95\x5C").repeated(50)
                             + QByteArray("\x85\x40x").repeated(30) + randomBytes(7, 5000);
    const QByteArray whole = cp932::decodeToUtf8(bytes);
    EXPECT_EQ(cp932::utf8Size(bytes), whole.size());
    for (qsizetype pieceSize : {16, 17, 31, 1000, 1 << 20}) {
        SCOPED_TRACE(pieceSize);
        QByteArray joined;
        cp932::decodeToUtf8(bytes, pieceSize, [&](QByteArrayView piece) {
            EXPECT_FALSE(piece.isEmpty());
            EXPECT_LE(piece.size(), pieceSize);
            // No piece starts inside a character.
            EXPECT_NE(uint8_t(piece.front()) & 0xC0, 0x80);
            joined += piece;
        });
        EXPECT_EQ(joined, whole);
    }
    EXPECT_EQ(cp932::utf8Size(QByteArray()), 0);
}

TEST(Codec, LargeUtf8TextIsEncodedAsAWhole)
{
    // Megabytes of one-, two-, three- and four-byte characters, so that the
    // pieces it is encoded in end in the middle of each kind.
    const QString characters = QStringLiteral("a§表") + placeholder(0x81);
    QString text;
    for (int i = 0; text.size() < 1500000; ++i)
        text += characters.mid(i % 4 == 3 ? 3 : i % 4, i % 4 == 3 ? 2 : 1).repeated(1 + i % 5);
    const QByteArray expected = cp932::encode(text);
    EXPECT_EQ(cp932::encodeFromUtf8(text.toUtf8()), expected);
    EXPECT_EQ(cp932::encodeFromUtf8(text.toUtf8().mid(1)), expected.mid(1));
}

TEST(Codec, AgreesWithIconvOnEveryCharacterItKeeps)
{
    QByteArray kept;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const QByteArray code = twoBytes(lead, trail);
            const QString text = cp932::decode(code);
            if (text.size() == 1)
                kept += code;
        }
    }
    for (int b = 0; b < 0x100; ++b)
        if (cp932::decode(QByteArray(1, char(b))).size() == 1)
            kept += char(b);
    EXPECT_GT(kept.size(), 2 * 7000);
    EXPECT_EQ(cp932::decodeToUtf8(kept), iconvToUtf8(kept));
}

TEST(Codec, CharactersWithoutCodePage932FormBecomeQuestionMarks)
{
    struct Case
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("a€b"), "a?b"},
        {QStringLiteral("¥"), "?"}, // 0x5C is the backslash, so the yen sign has no form of its own
        {QStringLiteral("x😀"), "x?"},
        {QString(QChar(0xD800)) + u'x', "?x"},
        {QString(QChar(0xDC00)), "?"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cp932::encode(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(cp932::encodeFromUtf8(c.text.toUtf8()), c.bytes) << c.text.toStdString();
        EXPECT_FALSE(cp932::canEncode(c.text)) << c.text.toStdString();
    }
    // Bytes that are no UTF-8 at all become "?" too, and take nothing after
    // them along.
    EXPECT_EQ(cp932::encodeFromUtf8(QByteArray("a\x80" "b\xE3\x81")), QByteArray("a?b??"));
    EXPECT_TRUE(cp932::canEncode(QStringLiteral("表示 ｶﾅ ①")));
}

} // namespace
