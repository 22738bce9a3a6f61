// The command help library through its two C entry points, as the editor
// calls them.
#include "Codec.h"
#include "Command.h"

#include <QStringList>
#include <algorithm>
#include <vector>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The top-level rows of the explorer tree.
const std::vector<int> CategoryRows = {1,   3,   33,  55,  63,  69,  81,  85,  88,  101,
                                       107, 115, 137, 159, 190, 206, 211, 213, 232, 242,
                                       249, 267, 272, 274, 301, 312, 325, 338, 342, 345};

// Decodes the library's CP932 help for a command number; a null pointer from the library gives an
// empty string.
QString help(int number)
{
    const char *text = SysCommandHelp(number);
    return text ? cp932::decode(QByteArray(text)) : QString();
}

} // namespace

TEST(CommandLibrary, ExportsBothEntryPointsUnmangled)
{
    // dlsym looks the names up exactly as written, so it finds them only if the library exports
    // them unmangled, with C linkage.
    EXPECT_NE(dlsym(RTLD_DEFAULT, "SysCommandID"), nullptr);
    EXPECT_NE(dlsym(RTLD_DEFAULT, "SysCommandHelp"), nullptr);
}

TEST(CommandLibrary, CommandRowsMapToTheEntriesInTreeOrder)
{
    // Command numbers are handed out in row order, skipping category rows.
    int expected = 1;
    // 379 rows: 30 category rows and 349 command rows, so expected ends at 350.
    for (int row = 1; row <= 379; ++row) {
        const bool category =
            std::find(CategoryRows.begin(), CategoryRows.end(), row) != CategoryRows.end();
        if (category) {
            // SysCommandID takes a zero-based index, hence row - 1; a category row has no command
            // and gives 0.
            EXPECT_EQ(SysCommandID(row - 1), 0) << "category row " << row;
            continue;
        }
        EXPECT_EQ(SysCommandID(row - 1), expected) << "row " << row;
        ++expected;
    }
    EXPECT_EQ(expected, 350);
}

TEST(CommandLibrary, LandmarkRows)
{
    struct Case { int row; int command; };
    // Traced: row 34 comes after three category rows (1, 3, 33), so it is command 34 - 3 = 31.
    for (const Case c : {Case{2, 1}, Case{4, 2}, Case{34, 31}, Case{212, 195}, Case{229, 211},
                         Case{231, 213}, Case{346, 316}, Case{379, 349}})
        EXPECT_EQ(SysCommandID(c.row - 1), c.command) << "row " << c.row;
    // Indexes outside 0 to 378 give 0.
    for (int index : {-1, 379, 100000})
        EXPECT_EQ(SysCommandID(index), 0) << index;
}

TEST(CommandLibrary, EveryCommandHasASeveralLineHelpTextInCodePage932)
{
    for (int number = 1; number <= 349; ++number) {
        const char *raw = SysCommandHelp(number);
        ASSERT_NE(raw, nullptr) << number;
        const QByteArray bytes(raw);
        const QString text = cp932::decode(bytes);
        // Re-encoding must give back the same bytes, so decoding lost nothing.
        EXPECT_EQ(cp932::encode(text), bytes) << number;
        for (QChar c : text)
            ASSERT_FALSE(c.isSurrogate()) << "undecodable byte in help of " << number;
        // Blank lines are skipped, so index 2 is the third non-empty line: after caption and
        // category comes the syntax, as help(3) shows below.
        const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_GE(lines.size(), 4) << number;
        EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("書式: "))) << number;
    }
}

TEST(CommandLibrary, HelpNamesCaptionCategorySyntaxAndEachParameter)
{
    const QString b1 = help(3);
    EXPECT_TRUE(b1.startsWith(QStringLiteral("【選択肢ウィンドウの座標を設定する】\r\n"
                                             "分類: 選択肢・メッセージウィンドウ\r\n"
                                             "書式: B1,①,②,③,④,⑤,⑥:\r\n")))
        << b1.toStdString();
    EXPECT_TRUE(b1.contains(QStringLiteral("② 始点Ｘ座標;初期値=450 … 数値または変数\r\n")));

    const QString b10 = help(7);
    EXPECT_TRUE(b10.contains(QStringLiteral("① X座標を取得する変数 … 変数名")));

    EXPECT_TRUE(help(26).contains(QStringLiteral("関数名")));
    EXPECT_TRUE(help(140).contains(QStringLiteral("文字列(\"～\"で囲む)")));
    EXPECT_TRUE(help(51).contains(QStringLiteral("書式: grBlt ①,②,③,④,⑤,⑥:")));
    EXPECT_TRUE(help(108).contains(QStringLiteral("書式: LL 0,①,②,③:")));
    EXPECT_TRUE(help(321).contains(QStringLiteral("書式: ~FS ①:")));
    EXPECT_TRUE(help(142).contains(QStringLiteral("書式: MZ0,①,②,③:")));
    EXPECT_TRUE(help(147).contains(QStringLiteral("書式: inc ①:")));
    EXPECT_TRUE(help(31).contains(QStringLiteral("書式: CB①,②,③,④,⑤:")));
}

TEST(CommandLibrary, ParametersThatPointToTheEnginesHelpSayWhatTheyTakeInstead)
{
    // No help text may contain HELP; each parameter must say what it takes.
    for (int number = 1; number <= 349; ++number)
        EXPECT_FALSE(help(number).contains(QStringLiteral("HELP"))) << number;
    EXPECT_TRUE(help(51).contains(QStringLiteral("① 値 … 数値または変数\r\n")));        // 値(要HELP)
    EXPECT_TRUE(help(36).contains(QStringLiteral("⑥ 数値または変数\r\n")));            // HELP参照
    EXPECT_TRUE(help(54).contains(QStringLiteral("② 使用状況を受け取る変数 … 変数名")));
}

TEST(CommandLibrary, ParameterlessCommandsShowWhatIsInserted)
{
    struct Case { int number; const char *syntax; };
    for (const Case c : {Case{1, "書式: A\r\n"}, Case{195, "書式: R\r\n"}, Case{217, "書式: TOC:\r\n"},
                         Case{332, "書式: ~GT:\r\n"}}) {
        const QString text = help(c.number);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.syntax))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("パラメータ: なし")));
    }
    EXPECT_TRUE(help(1).contains(QStringLiteral("分類: キー入力待ち")));
    EXPECT_TRUE(help(195).contains(QStringLiteral("分類: 改行")));
}

TEST(CommandLibrary, TextsStayOwnedByTheLibrary)
{
    // The same pointer on two calls: the text is kept by the library, not made anew per call.
    EXPECT_EQ(SysCommandHelp(31), SysCommandHelp(31));
    // Numbers outside 1 to 349 give an empty string, not null.
    EXPECT_STREQ(SysCommandHelp(0), "");
    EXPECT_STREQ(SysCommandHelp(350), "");
    EXPECT_STREQ(SysCommandHelp(-1), "");
}
