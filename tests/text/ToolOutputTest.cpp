// A tool's output as text: lines cut from bytes however they come, and each
// line read as code page 932 or UTF-8.
#include "Codec.h"
#include "ToolOutput.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolOutput, LinesAreCutAtEveryKindOfBreakWhereverTheChunksEnd)
{
    const QByteArray output = "one\r\ntwo\nthree\rfour\r\n\r\nlast";
    const QList<QByteArray> expected = {"one", "two", "three", "four", "", "last"};
    for (qsizetype cut = 0; cut <= output.size(); ++cut) {
        tooloutput::LineSplitter splitter;
        QList<QByteArray> lines = splitter.feed(output.left(cut));
        lines += splitter.feed(output.mid(cut));
        if (const std::optional<QByteArray> last = splitter.finish())
            lines << *last;
        EXPECT_EQ(lines, expected) << "cut at " << cut;
    }
}

TEST(ToolOutput, ALineWithoutEndIsCutSoItCannotFillTheMemory)
{
    tooloutput::LineSplitter splitter;
    const QList<QByteArray> lines = splitter.feed(QByteArray(tooloutput::LineSplitter::kMaxLineBytes * 2 + 5, 'x'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), tooloutput::LineSplitter::kMaxLineBytes);
    EXPECT_EQ(splitter.finish()->size(), 5);
}

TEST(ToolOutput, CodePage932UnlessOnlyUtf8ReadsTheBytes)
{
    const QString japanese = QStringLiteral("表示エラー：ラベルがありません");
    EXPECT_EQ(tooloutput::decodeLine(cp932::encode(japanese)), japanese);
    EXPECT_EQ(tooloutput::decodeLine(japanese.toUtf8()), japanese);
    EXPECT_EQ(tooloutput::decodeLine("plain ascii"), QStringLiteral("plain ascii"));
    EXPECT_EQ(tooloutput::decodeLine("a\x81 b\xff"), QStringLiteral("a\uFFFD b\uFFFD"));
}

// "ランス" in UTF-8 is valid code page 932 as well ("繝ｩ繝ｳ繧ｹ"); the run's
// first line that is not ASCII decides for all of its lines.
TEST(ToolOutput, ARunIsReadInTheOneEncodingItsFirstJapaneseLineShows)
{
    const QString rance = QStringLiteral("'ランス' @x:");
    const struct
    {
        QList<QByteArray> lines;
        QStringList texts;
    } cases[] = {
        {{"a.adv line 1 column 9: undefined label 'x'", rance.toUtf8(), "        ^"},
         {"a.adv line 1 column 9: undefined label 'x'", rance, "        ^"}},
        {{cp932::encode(QStringLiteral("表示エラー")), cp932::encode(rance)}, {QStringLiteral("表示エラー"), rance}},
        // A line the run's encoding cannot read is read on its own.
        {{QStringLiteral("ランス").toUtf8(), cp932::encode(QStringLiteral("表示"))}, {QStringLiteral("ランス"), QStringLiteral("表示")}},
    };
    for (const auto &c : cases) {
        tooloutput::RunDecoder decoder;
        QStringList texts;
        for (const QByteArray &line : c.lines)
            texts << decoder.decode(line);
        EXPECT_EQ(texts, c.texts);
    }
    EXPECT_EQ(tooloutput::decodeText(QStringLiteral("ランス\n").toUtf8()), QStringLiteral("ランス"));
}

TEST(ToolOutput, AllOfTheOutputAtOnceIsItsLinesJoined)
{
    EXPECT_EQ(tooloutput::decodeText(cp932::encode(QStringLiteral("一行目\r\n二行目\n"))),
              QStringLiteral("一行目\n二行目"));
    EXPECT_EQ(tooloutput::decodeText("no end"), QStringLiteral("no end"));
}

} // namespace
