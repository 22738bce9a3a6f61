// The command catalogue: the table's shape and the lookup.
#include "CommandTable.h"
#include "Commandline.h"

#include <QRegularExpression>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>

TEST(CommandlineTable, CountsOverTheTable)
{
    // at() throws on a parameter count outside 0–10 instead of writing out of range. The expected
    // counts add up to 349 entries, the numbers looked up below.
    std::array<int, 11> perCount{};
    for (const CommandEntry &entry : CommandTable)
        ++perCount.at(static_cast<std::size_t>(entry.paramCount));
    const std::array<int, 11> expected = {37, 98, 88, 59, 29, 13, 13, 4, 1, 5, 2};
    EXPECT_EQ(perCount, expected);
}

TEST(CommandlineTable, MnemonicsFollowTheirShapeRules)
{
    int endingInComma = 0;
    int endingInName = 0;
    // Accepts printable ASCII only, with no blank at either end.
    const QRegularExpression ascii(QStringLiteral("^[\\x21-\\x7e]([\\x20-\\x7e]*[\\x21-\\x7e])?$"));
    for (const CommandEntry &entry : CommandTable) {
        const QString mnemonic = QString::fromUtf8(entry.mnemonic);
        SCOPED_TRACE(mnemonic.toStdString());
        EXPECT_TRUE(ascii.match(mnemonic).hasMatch());
        EXPECT_LE(mnemonic.size(), 20);
        // The 37 parameterless mnemonics end in ":", and no other mnemonic does.
        if (entry.paramCount == 0) {
            EXPECT_TRUE(mnemonic.endsWith(u':'));
            continue;
        }
        EXPECT_FALSE(mnemonic.endsWith(u':'));
        (mnemonic.endsWith(u',') ? endingInComma : endingInName) += 1;
    }
    // 69 + 243 = 312, which is every entry with parameters (349 − 37).
    EXPECT_EQ(endingInComma, 69);
    EXPECT_EQ(endingInName, 243);
}

TEST(CommandlineTable, EveryParameterHasADescriptionThatSaysWhatToType)
{
    for (int number = 1; number <= 349; ++number) {
        // Each number from 1 to 349 is dereferenced directly, so every one must resolve to an
        // entry.
        const CommandEntry &entry = *findCommand(number);
        // Each kind letter belongs to one parameter, so the length of kinds must equal the count.
        ASSERT_EQ(static_cast<int>(std::strlen(entry.kinds)), entry.paramCount) << number;
        for (int k = 0; k < 10; ++k) {
            const char *raw = entry.descriptions[static_cast<std::size_t>(k)];
            if (k >= entry.paramCount) {
                // Slots past the count must be null, and that is how unused descriptions are
                // marked.
                EXPECT_EQ(raw, nullptr) << number;
                continue;
            }
            const QString text = QString::fromUtf8(raw);
            SCOPED_TRACE(std::to_string(number) + " " + entry.mnemonic + " " + text.toStdString());
            EXPECT_FALSE(text.isEmpty());
            EXPECT_LE(text.size(), 64);
            // A constant typed where the engine reads a variable does not
            // compile, so such a caption says it wants one.
            const char kind = entry.kinds[k];
            if (kind == 'v')
                EXPECT_TRUE(text.contains(QStringLiteral("変数")));
            if (kind == 'F')
                EXPECT_TRUE(text.contains(QStringLiteral("関数")));
        }
    }
}

TEST(Commandline, LookupSetsTheCurrentCommand)
{
    // shown is the 1-based position of the description checked, and a null description skips that
    // check. One mnemonic can map to several numbers with different counts and captions, for
    // example "SX" at 210–213 and "~FS" at 321 and 323.
    struct Case { int number; const char *mnemonic; int count; int shown; const char *description; };
    const Case cases[] = {
        {3, "B1,", 6, 2, "始点Ｘ座標;初期値=450"},
        {1, "A:", 0, 0, nullptr},
        {195, "R:", 0, 0, nullptr},
        {332, "~GT:", 0, 0, nullptr},
        {210, "SX", 5, 2, "必ずここは1を入力"},
        {211, "SX", 3, 3, "フェード状態を受取る変数"},
        {212, "SX", 2, 2, "必ずここは3を入力"},
        {213, "SX", 3, 3, "ボリュームを受取る変数"},
        {142, "MZ0,", 3, 1, "１文字列変数の最大文字数(全角)"},
        {33, "CD", 10, 10, "スプライトカラー"},
        {241, "VT", 10, 10, "転送先左上Ｙ座標"},
        {108, "LL 0,", 3, 2, "み込み先の先頭の変数名もしくは文字列番号"},
        {147, "inc", 1, 1, nullptr},
        {308, "wav3DIsFadePosL", 1, 1, "フェード状態を受け取る変数"},
        {146, "dec", 1, 1, nullptr},
        {107, "LH?", 2, 1, "各種SW(要HELP)"},
        {226, "UP 2,", 2, 2, "実行ﾌﾟﾛｸﾞﾗﾑﾌｧｲﾙ名(ｺﾏﾝﾄﾞﾗｲﾝﾊﾟﾗﾒｰﾀを含める)"},
        {321, "~FS", 1, 1, "文字サイズ"},
        {323, "~FS", 1, 1, "表示速度"},
        {296, "wavFade", 4, 4, "フェード終了後に再生を停止するか?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        QString mnemonic;
        std::array<QString, 10> descriptions;
        // The return value is the parameter count, and the lookup also sets the mnemonic and the
        // descriptions.
        EXPECT_EQ(LookupCommand(c.number, mnemonic, descriptions), c.count);
        EXPECT_EQ(mnemonic, QString::fromUtf8(c.mnemonic));
        if (c.description)
            EXPECT_EQ(descriptions[static_cast<std::size_t>(c.shown - 1)], QString::fromUtf8(c.description));
    }
}

TEST(Commandline, DescriptionsAboveTheCountKeepTheirTexts)
{
    QString mnemonic;
    std::array<QString, 10> descriptions;
    // Command 31 fills five descriptions. Command 2 then writes only the first one, so slots 1–4
    // keep their earlier texts.
    ASSERT_EQ(LookupCommand(31, mnemonic, descriptions), 5);
    const auto cb = descriptions;
    ASSERT_EQ(LookupCommand(2, mnemonic, descriptions), 1);
    EXPECT_EQ(mnemonic, QStringLiteral("B0,"));
    EXPECT_EQ(descriptions[0], QStringLiteral("メッセージウィンドウをクリアする。(0 or num)"));
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(descriptions[i], cb[i]);
    EXPECT_EQ(descriptions[4], QStringLiteral("カラー"));
}

TEST(Commandline, NumbersOutsideTheTableChangeNothing)
{
    QString mnemonic;
    std::array<QString, 10> descriptions;
    // A valid lookup first, so the test can show that out-of-range numbers return 0 and leave
    // "B1," and its descriptions untouched.
    LookupCommand(3, mnemonic, descriptions);
    const auto before = descriptions;
    for (int number : {0, 350, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        EXPECT_EQ(LookupCommand(number, mnemonic, descriptions), 0) << number;
        EXPECT_EQ(mnemonic, QStringLiteral("B1,"));
        EXPECT_EQ(descriptions, before);
    }
}
