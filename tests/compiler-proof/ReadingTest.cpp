// Readings of the language that the open compiler takes and a careful author
// rarely writes, each compiled by both compilers: they must agree on
// accepting, and on the pages and symbols where both accept. Each was once
// read otherwise by vesk-compile on a project made at random.
#include "Codec.h"
#include "Differential.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace compilerproof;

namespace {

// One case: a trace name, the engine version to compile for, and the whole source of a single
// page.
struct Reading
{
    const char *what;
    Version version;
    const char *source; // UTF-8, written in Shift-JIS
};

// Each source is the whole of a.adv; some hold a lone LF or a control byte inside the text.
const Reading kReadings[] = {
    {"a sign and blanks after 0x", Version::System38, "!V:0x+42! !W:0x -1! !X:0x\n5!\n!Y:__LINE__!\r\n"},
    {"0x twice", Version::System38, "!V:0x-0x5! !W:0x0x7!\r\n"},
    {"0x and 0b without digits", Version::System35, "!V:0x! !W:0b+42!\r\n"},
    {"numbers held at 64 bits", Version::System38,
     "!V:99999999999999999999! !W:0x-FFFFFFFFFFFFFFFFFFFF! !X:4294967297!\r\n"},
    {"0x followed by no hex digit", Version::System38, "!V:0x0x!\r\n"},
    {"characters by code in texts", Version::System38,
     "'a<65>b< 0x8140 >' \"c</*x*/66>\" MS 1,\"d<0x8140>\": MS 2,e<65>:\r\n"},
    {"a menu item's text by code", Version::System35, "$L$あ<65>$\r\n*L:\r\n"},
    {"a character by code needs a number", Version::System38, "'a<b'\r\n"},
    {"a character by code ends at its '>'", Version::System38, "'a<0x8140b'\r\n"},
    {"an escaped '<'", Version::System38, "'a\\<b' \"c\\<d\"\r\n"},
    {"a control character in a text", Version::System38, "'a\x01" "bc' \"d\x01" "e\"\r\n"},
    {"a \"*\" in a comment takes two bytes with it", Version::System38,
     "/* /* */ */ R /* a** */ A /***/ */ R /* *ｱ*/ A /* *Α*/ R\r\n"},
    {"\"* */\" ends no comment", Version::System38, "/* a* */ R\r\n"},
    {"a name that begins with '.'", Version::System35, "!.b:5! !.5:.b!\r\n"},
    {"blanks before a compound assignment's ':'", Version::System35, "!V:1! !V + /*x*/ : 5! !V /  : 2!\r\n"},
    {"the empty statement", Version::System35, "R /:\r\n{1: /:}\r\n"},
    {"a constant without '='", Version::System35, "const word C 5, D = 6:\r\n!V:C+D!\r\n"},
    {"blanks inside an operator", Version::System38, "!V:1> =2! !W:1< /*x*/ =2!\r\n"},
    {"a function defined as \"* *\"", Version::System38, "~f:\r\n* *f:\r\n~0,1:\r\n"},
    {"called labels listed by first appearance", Version::System38,
     "@b:\r\n\\a: \\b:\r\n*a: *b:\r\nR\r\n"},
};

TEST(Readings, CompileAlike)
{
    const Compilers compilers = Compilers::ofThisBuild();
    if (!compilers.haveOpenCompiler())
        GTEST_SKIP() << "the open compiler is not at " << compilers.openCompiler.toStdString();
    for (const Reading &reading : kReadings) {
        // The reading's name is attached to any failure inside this iteration.
        SCOPED_TRACE(reading.what);
        // The UTF-8 source is turned into the CP932 bytes the compilers read.
        const std::string source = cp932::encode(QString::fromUtf8(reading.source)).toStdString();
        // The compiler header is the same #SYSTEM35 line for every reading; the version to compile
        // for comes from the reading.
        const Project project{reading.version, "#SYSTEM35\r\na.adv\r\n", {{"a.adv", source}}};
        // A fresh folder per reading keeps one reading's objects from being compared with
        // another's.
        const QString folder = testenv::freshFolder(QStringLiteral("読み方"));
        const Verdict verdict = compareCompilers(project, folder, compilers);
        // An empty difference covers both outcomes: both refuse, or both accept with the same
        // pages and symbols.
        EXPECT_TRUE(verdict.difference.isEmpty()) << verdict.difference.toStdString();
    }
}

} // namespace
