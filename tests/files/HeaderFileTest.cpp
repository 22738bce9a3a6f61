/*
 * Tests the header module, which reads and writes line files in code page 932 and builds the
 * DIR.HED, compiler and linker header lines and archive names. Lines are split on CR LF, a lone CR
 * or a lone LF, and written back with CR LF. parseBaseHeader takes the #NAME, #CANT and #NL blocks
 * by the position of the lines after each keyword. archiveName works on the bytes of the encoded
 * path. Failures throw Error, and its text names the file.
 */
#include "Codec.h"
#include "Error.h"
#include "HeaderFile.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// N - 1 drops only the literal's final NUL, so "a\0b\r\n" gives 5 bytes, where building from a
// plain char pointer would stop at the first NUL.
template<size_t N>
QByteArray bytesOf(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

TEST(HeaderFile, LinesEndInCrLfLoneCrOrLoneLf)
{
    // A final break adds no empty line, but each earlier break ends one. "a\rb\nc\r\n\r\n" gives
    // a, b, c and "". "\n\r" gives two empty lines, and "\r\r\n" is a CR followed by a CR LF.
    // Trailing blanks stay part of the line.
    struct Case
    {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\n\r\n", {"a", "b", "c", ""}},
        {"\n\r", {"", ""}},
        {"\r\r\n", {"", ""}},
        {"#NAME \r\n", {"#NAME "}},
        {"\x95\x5C\r\n", {"表"}},
        {bytesOf("a\0b\r\n"), {QString::fromUtf16(u"a\0b", 3)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(header::splitLines(c.bytes), c.lines) << c.bytes.toHex().toStdString();
}

TEST(HeaderFile, WrittenLinesEndInCrLfAndComeBackUnchanged)
{
    const QString path = testenv::freshFolder("hed") + "/表.HED";
    // The final empty element is written as its own CR LF, so the file ends in two CR LF pairs,
    // and reading it back must give that empty line again.
    const QStringList lines{"#SYSTEM35", "", "開始.adv", cp932::decode("\xED\x40\xFF.adv"), ""};
    header::writeLines(path, lines);
    EXPECT_EQ(testenv::readFile(path), "#SYSTEM35\r\n\r\n\x8A\x4A\x8E\x6E.adv\r\n\xED\x40\xFF.adv\r\n\r\n");
    EXPECT_EQ(header::readLines(path), lines);

    // A shorter list leaves none of the old bytes behind.
    header::writeLines(path, {"x"}); // an existing file is replaced whole
    EXPECT_EQ(testenv::readFile(path), "x\r\n");
}

TEST(HeaderFile, FailuresNameTheFileAndKeepWhatWasThere)
{
    const QString folder = testenv::freshFolder("hed");
    // expectError runs the action and records a failure if no Error comes. Otherwise it checks
    // that the error's text contains the path.
    auto expectError = [](const QString &path, auto action) {
        try {
            action();
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Error &e) {
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
        }
    };
    expectError(folder + "/none.HED", [&] { header::readLines(folder + "/none.HED"); });
    // Writing into a folder that does not exist must fail and name the file.
    expectError(folder + "/no/DIR.HED", [&] { header::writeLines(folder + "/no/DIR.HED", {"x"}); });

    const QString readOnly = folder + "/DIR.HED";
    testenv::writeFile(readOnly, "old\r\n");
    // With mode 0444 the write is refused, and the next check shows the old bytes stay in place.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    expectError(readOnly, [&] { header::writeLines(readOnly, {"new"}); });
    EXPECT_EQ(testenv::readFile(readOnly), "old\r\n");
}

TEST(HeaderFile, BaseHeaderBlocksAreTakenByPosition)
{
    // Each keyword takes the lines after it by position: #NAME takes one, #CANT three (compiler
    // header, source, object) and #NL three (linker header, link input, archive). Extra lines such
    // as AUTO are skipped. A keyword on the last line leaves its fields empty. A repeated block
    // replaces all its fields, so the archive becomes empty. Keywords match only exactly, with no
    // case folding or trimming.
    struct Case
    {
        const char *what;
        QStringList lines;
        header::BaseHeader expected;
    } cases[] = {
        {"all three blocks in any order",
         {"#NL", "l.hed", "/obj/", "/g/X_SA.ALD", "AUTO", "", "#NAME", "ゲーム", "#CANT", "c.hed", "/src/", "/obj/"},
         {"ゲーム", "c.hed", "/src/", "/obj/", "l.hed", "/obj/", "/g/X_SA.ALD"}},
        {"last line is a keyword", {"#NAME", "n", "#CANT"}, {"n", "", "", "", {}, {}, {}}},
        {"the later block wins", {"#NL", "a", "b", "c", "#NL", "d", "e"}, {{}, {}, {}, {}, "d", "e", ""}},
        {"lines compare exactly", {"#name", "n", "#NAME ", "m", " #CANT", "c"}, {}},
        {"empty file", {}, {}},
    };
    for (const Case &c : cases) {
        const header::BaseHeader got = header::parseBaseHeader(c.lines);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(got.name, c.expected.name);
        EXPECT_EQ(got.compilerHeader, c.expected.compilerHeader);
        EXPECT_EQ(got.sourceFolder, c.expected.sourceFolder);
        EXPECT_EQ(got.objectFolder, c.expected.objectFolder);
        EXPECT_EQ(got.linkerHeader, c.expected.linkerHeader);
        EXPECT_EQ(got.linkInputFolder, c.expected.linkInputFolder);
        EXPECT_EQ(got.archivePath, c.expected.archivePath);
    }
}

TEST(HeaderFile, DirHedHasEighteenLinesAndReadsBack)
{
    const header::DirHedFields fields{"新規", "/src/新規COMP.HED", "/src/", "/obj/",
                                      "/obj/新規LINK.HED", "/obj/", "/game/新規_SA.ALD"};
    // The 18 lines are a leading blank, #NAME, the name, two blanks, #CANT, its three values,
    // AUTO,END, two blanks, #NL, its three values, AUTO,END and a final blank.
    const QStringList lines = header::dirHedLines(fields);
    EXPECT_EQ(lines, (QStringList{"", "#NAME", "新規", "", "", "#CANT", "/src/新規COMP.HED", "/src/", "/obj/",
                                  "AUTO,END", "", "", "#NL", "/obj/新規LINK.HED", "/obj/", "/game/新規_SA.ALD",
                                  "AUTO,END", ""}));

    const QString path = testenv::freshFolder("hed") + "/DIR.HED";
    header::writeLines(path, lines);
    EXPECT_TRUE(testenv::readFile(path).endsWith("AUTO,END\r\n\r\n"));
    const QStringList read = header::readLines(path);
    EXPECT_EQ(read.size(), 18);
    // Parsing the written and reread file gives back every field, so the AUTO,END and blank lines
    // get in the way of nothing.
    const header::BaseHeader h = header::parseBaseHeader(read);
    EXPECT_EQ(h.name, fields.name);
    EXPECT_EQ(h.compilerHeader, fields.compilerHeader);
    EXPECT_EQ(h.sourceFolder, fields.sourceFolder);
    EXPECT_EQ(h.objectFolder, fields.objectFolder);
    EXPECT_EQ(h.linkerHeader, fields.linkerHeader);
    EXPECT_EQ(h.linkInputFolder, fields.linkInputFolder);
    EXPECT_EQ(h.archivePath, fields.archivePath);
}

TEST(HeaderFile, CompilerAndLinkerHeaderLines)
{
    // #SYSTEM35 goes first and empty entries are kept. In linker lines "1," is put before each
    // non-empty name only, and an empty list still gives the #SYSTEM35 line.
    EXPECT_EQ(header::compilerHeaderLines({"a.adv", "", "表.adv"}), (QStringList{"#SYSTEM35", "a.adv", "", "表.adv"}));
    EXPECT_EQ(header::compilerHeaderLines({}), QStringList{"#SYSTEM35"});
    EXPECT_EQ(header::linkerHeaderLines({"a.sco", "", "表.sco"}), (QStringList{"1,a.sco", "", "1,表.sco"}));
}

TEST(HeaderFile, ArchiveNameRuleCountsBytes)
{
    // The last four bytes are dropped as the extension, whatever they are. If the three bytes
    // before them equal the suffix, ignoring case, the path comes back unchanged; otherwise the
    // result is the rest plus suffix plus ".ALD". So 01.DAT gives 01_SA.ALD, CG_SA.ALD with _GA
    // gives CG_SA_GA.ALD, and AB, with only two bytes, gives _SA.ALD.
    const QString cases[][3] = {
        {"/GAME/01.ALD", "_SA", "/GAME/01_SA.ALD"},
        {"/GAME/01_sa.ald", "_SA", "/GAME/01_sa.ald"},
        {"/GAME/01.DAT", "_SA", "/GAME/01_SA.ALD"},
        {"/GAME/CG_GA.ALD", "_GA", "/GAME/CG_GA.ALD"},
        {"/GAME/CG_SA.ALD", "_GA", "/GAME/CG_SA_GA.ALD"},
        {"/ゲーム/曲.ALD", "_MA", "/ゲーム/曲_MA.ALD"},
        // ＼ is 0x81 0x5F: its second byte and "SA" are the three bytes "_SA".
        {"/G/＼SA.ALD", "_SA", "/G/＼SA.ALD"},
        // The last four bytes of "1.表" are "1", ".", 0x95, 0x5C.
        {"/G/01.表", "_WA", "/G/0_WA.ALD"},
        {"AB", "_SA", "_SA.ALD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(header::archiveName(c[0], c[1]), c[2]) << c[0].toStdString();
}

} // namespace
