// Colouring of scenario sources: the styles of a table of lines, lazy
// styling in a real text area, and the view menu's switch kept in Vesk.ini.
#include "MainWindowFixture.h"
#include "ScenarioLexer.h"

#include "Codec.h"
#include "SettingsFile.h"

#include <QAction>

namespace {

using namespace scenariostyle;

// One letter per style, so that a line's expected styles read under it.
char letterOf(int style)
{
    static const char letters[] = ".cmsLFKunxvjrko$";
    static_assert(sizeof letters == StyleCount + 1);
    return style >= 0 && style < StyleCount ? letters[style] : '?';
}

// The style letters of each character of cp932 text, as the document holds it.
QString stylesOf(const QByteArray &cp932Text)
{
    const QByteArray utf8 = cp932::decodeToUtf8(cp932Text);
    QByteArray styles(utf8.size(), '\0');
    styleLines(utf8.constData(), std::size_t(utf8.size()), scenario::ScanState(), styles.data());
    QString letters;
    for (qsizetype i = 0; i < utf8.size(); ++i)
        if ((uchar(utf8[i]) & 0xC0) != 0x80)   // the first byte of each character
            letters += QLatin1Char(letterOf(styles[i]));
    return letters;
}

// The scanner's own table covers the language; these lines show each style
// reaching the text area.
TEST(ScenarioStyles, EachLineIsStyledStyleByStyle)
{
    const struct
    {
        const char *line;
        const char *styles;
    } cases[] = {
        {"; comment 'x'", "ccccccccccccc"},
        {"*start:", "LLLLLLL"},
        {"**func a,b:", "FFFFFF.vovo"},
        {"'今日は;晴れ'A:", "mmmmmmmmKo"},
        {"\"file.bmp\" 'x", "ssssssssss.mm"},
        {"CF X+8,Y+8,W,H,C:", "KK.vonovonovovovo"},
        {"!G:G*36+G/2!", "ovovonnovono"},
        {"QQ 0x10:", "uu.nnnno"},
        {"@L10: \\sub: ~f: &#x.adv:", "jjjjj.jjjjj.jjo.jjjjjjjj"},
        {"\\0: %0: ~0,1:", "rrr.rrr.rrono"},
        {"} else if {X:", "o.kkkk.kk.ovo"},
        {"$L1$'はい'$", "$$$$mmmm$"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(stylesOf(cp932::encode(QString::fromUtf8(c.line))), QString::fromUtf8(c.styles));
    }
}

TEST(ScenarioStyles, InvalidBytesAreMarkedWhereverTheyStand)
{
    // 0x81 before a quote is no character; 0xFF never is one.
    EXPECT_EQ(stylesOf("'\x82\xa0\x81'"), QStringLiteral("mmxm"));
    EXPECT_EQ(stylesOf("; \xff"), QStringLiteral("ccx"));
    EXPECT_EQ(stylesOf("\xff" "A:"), QStringLiteral("xKo"));
}

class ColouringTest : public MainWindowTest
{
};

// About 1 MiB of scenario whose every line starts with a label.
QByteArray largeScenario()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < (1 << 20); ++i)
        bytes += cp932::encode(QStringLiteral("*l%1: '場面の文章 \x01'\r\n").arg(i)) + "\x81\r\n";
    return bytes + "CF 0,\r\nW,H:\r\n*last: A:\r\n";
}

TEST_F(ColouringTest, OnlyWhatIsShownAndBeforeItIsStyledAndNoByteChanges)
{
    TMainForm1 &form = start();
    form.show();
    const QByteArray bytes = largeScenario();
    form.openDroppedFile(writeScenario("big.adv", bytes));
    ScenarioEditor *editor = currentEditor();
    QCoreApplication::processEvents();
    editor->repaint();
    EXPECT_EQ(editor->styleAt(0), Label);
    EXPECT_GT(editor->styledLength(), 0);
    EXPECT_LT(editor->styledLength(), editor->length() / 10);

    editor->setCaretPosition(editor->length());
    editor->repaint();
    EXPECT_EQ(editor->styleAt(editor->length() - 4), Command);
    EXPECT_EQ(editor->bytes(), bytes);
    // The values of a command go on over its line break, whichever pass of
    // the lexer styles the next line: "H" there is a name, no command.
    EXPECT_EQ(editor->styleAt(editor->length() - 15), Variable);

    form.ColouringView->trigger();
    EXPECT_FALSE(editor->colouring());
    EXPECT_EQ(editor->styleAt(0), Default);
    EXPECT_EQ(editor->bytes(), bytes);
    EXPECT_FALSE(editor->isModified());
}

TEST_F(ColouringTest, TheViewMenuSwitchIsKeptInTheSettingsFile)
{
    TMainForm1 &form = start();
    form.New1Click();
    EXPECT_TRUE(currentEditor()->colouring());
    form.ColouringView->trigger();
    EXPECT_FALSE(currentEditor()->colouring());
    EXPECT_EQ(SettingsFile(folder).readText("VESK", "SyntaxColor"), QStringLiteral("0"));
    form.New1Click();
    EXPECT_FALSE(currentEditor()->colouring());

    main.reset();
    TMainForm1 &again = start();
    EXPECT_FALSE(again.ColouringView->isChecked());
    again.ColouringView->trigger();
    again.New1Click();
    EXPECT_TRUE(currentEditor()->colouring());
    EXPECT_EQ(SettingsFile(folder).readText("VESK", "SyntaxColor"), QStringLiteral("1"));
}

} // namespace
