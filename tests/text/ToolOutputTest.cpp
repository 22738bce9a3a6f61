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

TEST(ToolOutput, AllOfTheOutputAtOnceIsItsLinesJoined)
{
    EXPECT_EQ(tooloutput::decodeText(cp932::encode(QStringLiteral("一行目\r\n二行目\n"))),
              QStringLiteral("一行目\n二行目"));
    EXPECT_EQ(tooloutput::decodeText("no end"), QStringLiteral("no end"));
}

} // namespace
