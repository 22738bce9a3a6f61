/*
 * Tests profile::readValue, withValue and parseInteger on the bytes of an ini-style settings text
 * in code page 932, with no file on disk. readValue looks up a key in the first matching section,
 * with names compared without regard to case and blanks trimmed. withValue rewrites one value and
 * leaves every other byte as it was. parseInteger turns decimal or hexadecimal text into an int,
 * or gives nothing.
 */
#include "SettingsFile.h"

#include <gtest/gtest.h>

#include <climits>

// The profile format on bytes: reading one value and setting one value.
namespace {

using profile::readValue;
using profile::withValue;

TEST(Profile, ReadsTheValueTheWayTheProfileFunctionsDo)
{
    // Quotes are removed only when the same mark is at both ends. Only the first section with a
    // name counts, even if a later one of the same name has the key, and only the first key in it.
    // A closing bracket is looked for by character, not by byte.
    struct Case
    {
        const char *what;
        QByteArray file;
        QString section, key;
        std::optional<QString> value;
    } cases[] = {
        {"plain", "[VESK]\r\nLink=C:\\KIT\\SLD.EXE\r\n", "VESK", "Link", "C:\\KIT\\SLD.EXE"},
        {"names ignore case", "[vesk]\r\nlink=a\r\n", "VESK", "Link", "a"},
        {"blanks around names and value", " [ VESK ] \r\n\t Link \t=  a b \t\r\n", "VESK", "Link", "a b"},
        {"double quotes", "[S]\r\nK=\" a \"\r\n", "S", "K", " a "},
        {"single quotes", "[S]\r\nK='b'\r\n", "S", "K", "b"},
        {"unmatched quotes stay", "[S]\r\nK=\"b'\r\n", "S", "K", "\"b'"},
        {"empty value", "[S]\r\nK=\r\n", "S", "K", ""},
        {"first section counts", "[S]\r\nA=1\r\n[T]\r\n[s]\r\nA=2\r\nB=3\r\n", "S", "B", std::nullopt},
        {"first key counts", "[S]\r\nA=1\r\nA=2\r\n", "S", "A", "1"},
        {"key of another section", "[T]\r\nA=1\r\n[S]\r\n", "S", "A", std::nullopt},
        {"key before any section", "A=1\r\n[S]\r\n", "S", "A", std::nullopt},
        {"line without equals sign", "[S]\r\nA\r\n", "S", "A", std::nullopt},
        {"no section", "", "S", "A", std::nullopt},
        {"CR only", "[S]\rA=1\rB=2", "S", "B", "2"},
        {"LF only, no final break", "[S]\nA=1\nB=2", "S", "B", "2"},
        {"code page 932 value", "[S]\r\nP=C:\\\x95\x5C\\\r\n", "S", "P", "C:\\表\\"},
        {"code page 932 names", "[\x95\x5C]\r\n\x95\x5C=1\r\n", "表", "表", "1"},
        // "]" (0x5D) is the second byte of ‐ (0x815D): this line opens no section.
        {"bracket inside a character", "[S]\r\n[\x81\x5D\r\nA=1\r\n", "S", "A", "1"},
        {"text after the bracket", "[S] ; comment\r\nA=1\r\n", "S", "A", "1"},
        {"NUL bytes", QByteArray::fromRawData("[S]\r\nA=x\0y\r\n", 12), "S", "A", QString::fromUtf16(u"x\0y", 3)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readValue(c.file, c.section, c.key), c.value) << c.what;
}

// 3000 ASCII bytes are cut to 2047. 1500 two-byte characters are 3000 bytes, and a cut at 2047
// would split the 1024th character, so 1023 characters (2046 bytes) come back.
TEST(Profile, ReadTextIsCutAt2047BytesOnACharacterBoundary)
{
    const QByteArray ascii(3000, 'a');
    EXPECT_EQ(readValue("[S]\r\nA=" + ascii, "S", "A"), QString(2047, u'a'));
    QByteArray wide;
    for (int i = 0; i < 1500; ++i)
        wide += "\x95\x5C";
    EXPECT_EQ(readValue("[S]\r\nA=" + wide + "\r\n", "S", "A"), QString(1023, u'表'));
}

// A new key goes after the section's last non-blank line. In a CR-only file a replaced line keeps
// its CR, but an added line ends in CR LF. Values with edge blanks or quotes are written inside
// double quotes.
TEST(Profile, SettingAValueKeepsEveryOtherByte)
{
    struct Case
    {
        const char *what;
        QByteArray before;
        QString section, key, value;
        QByteArray after;
    } cases[] = {
        {"new file", "", "VESK", "Next", "1", "[VESK]\r\nNext=1\r\n"},
        {"replace, odd spacing and comments kept",
         "; kit\r\n\r\n[Other]\r\nx = \xFF\x81\r\n[VESK]\r\n  link  =  old  \r\nFlat=1\r\n",
         "VESK", "Link", "新",
         "; kit\r\n\r\n[Other]\r\nx = \xFF\x81\r\n[VESK]\r\n  link  =  \x90\x56\r\nFlat=1\r\n"},
        {"new key after the section's last line, before its blank lines",
         "[VESK]\r\nA=1\r\n\r\n[PIXA]\r\nB=2\r\n", "VESK", "C", "3",
         "[VESK]\r\nA=1\r\nC=3\r\n\r\n[PIXA]\r\nB=2\r\n"},
        {"new section after a last line without break", "[X]\r\na=1", "ONKA", "MA_FILE", "m",
         "[X]\r\na=1\r\n[ONKA]\r\nMA_FILE=m\r\n"},
        {"section header is the last line", "[S]", "S", "A", "1", "[S]\r\nA=1\r\n"},
        {"CR-only file, replace", "[S]\rA=1\rB=2\r", "S", "A", "9", "[S]\rA=9\rB=2\r"},
        {"CR-only file, new key", "[S]\rA=1\r", "S", "B", "2", "[S]\rA=1\rB=2\r\n"},
        {"only the first of two sections", "[S]\r\nA=1\r\n[S]\r\nA=2\r\n", "S", "A", "3",
         "[S]\r\nA=3\r\n[S]\r\nA=2\r\n"},
        {"blanks kept by quotes", "[S]\r\nA=1\r\n", "S", "A", " x ", "[S]\r\nA=\" x \"\r\n"},
        {"quotes kept by quotes", "[S]\r\nA=1\r\n", "S", "A", "'q'", "[S]\r\nA=\"'q'\"\r\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(withValue(c.before, c.section, c.key, c.value), c.after) << c.what;
        // Setting the same value on the result again must change no byte.
        EXPECT_EQ(withValue(c.after, c.section, c.key, c.value), c.after) << c.what << " (again)";
    }
}

TEST(Profile, AValueWrittenIsReadBack)
{
    const QString values[] = {"", "C:\\表\\ALD\\", " padded ", "\"quoted\"", "'", "x=y;z", "①ｶﾅ"};
    // The start has junk, a lone 0x81 byte, CR-only breaks and no final break. Each value written
    // replaces the one before, is read back with names in other letter case, and must leave old=1
    // untouched.
    QByteArray file = "junk\x81\r[S]\rold=1";
    for (const QString &value : values) {
        file = withValue(file, "S", "Key", value);
        EXPECT_EQ(readValue(file, "s", "KEY"), value);
        EXPECT_EQ(readValue(file, "S", "old"), "1");
    }
}

// "$" or "0x" starts hexadecimal, and 32 bits of hexadecimal wrap into int, so $FFFFFFFF is -1.
// Values past the int range, a bare prefix, blanks or letters inside the number, and fullwidth
// digits give nothing. Blanks around the number are allowed.
TEST(Profile, IntegersAreDecimalOrHexadecimal)
{
    struct Case
    {
        QString text;
        std::optional<int> value;
    } cases[] = {
        {"12", 12}, {"-5", -5}, {"+7", 7}, {" 3 ", 3}, {"0", 0},
        {"$1F", 31}, {"0x1", 1}, {"0X10", 16}, {"$FFFFFFFF", -1},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt}, {"$100000000", std::nullopt},
        {"abc", std::nullopt}, {"yes", std::nullopt}, {"", std::nullopt},
        {"12a", std::nullopt}, {"$", std::nullopt}, {"0x", std::nullopt}, {"1 2", std::nullopt},
        {"１", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(profile::parseInteger(c.text), c.value) << c.text.toStdString();
}

} // namespace
