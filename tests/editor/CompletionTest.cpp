// Completion and parameter hints in a document, driven by keys as an author
// types: the catalogue's mnemonics with their help, the document's labels and
// functions, the compiler header's pages, the call tip that follows the
// commas, Ctrl+Space and Esc, and the view menu's switch kept in Vesk.ini.
#include "MainWindowFixture.h"

#include "Codec.h"
#include "ExplorerTree.h"
#include "ProjectSession.h"
#include "HeaderFile.h"
#include "SettingsFile.h"

#include "Commandline.h"

#include <Qsci/qsciscintillabase.h>

#include <QAction>
#include <QFontInfo>
#include <QKeyEvent>
#include <QToolTip>

namespace {

class CompletionTest : public MainWindowTest
{
protected:
    ScenarioEditor *newDocument(const QByteArray &cp932 = {})
    {
        TMainForm1 &form = main ? *main : start();
        form.show();
        form.New1Click();
        ScenarioEditor *editor = currentEditor();
        editor->setBytes(cp932);
        editor->setCaretPosition(editor->length());
        editor->setFocus();
        return editor;
    }

    static void press(ScenarioEditor *editor, Qt::Key key, const QString &text = {},
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(editor->focusProxy(), &event);
    }

    // A line break is the Return key.
    static void type(ScenarioEditor *editor, const QString &text)
    {
        for (QChar c : text)
            if (c == QLatin1Char('\n'))
                press(editor, Qt::Key_Return);
            else
                press(editor, Qt::Key_unknown, QString(c));
    }

    // The words of the list's rows (what stands before the description).
    static QStringList words(const QStringList &rows)
    {
        QStringList found;
        for (const QString &row : rows)
            found << row.section(QLatin1Char(' '), 0, 0);
        return found;
    }
};

TEST_F(CompletionTest, ACommandsFirstLettersOfferItsMnemonicsAndTheChoiceWritesItWithItsHints)
{
    ScenarioEditor *editor = newDocument("A\r\n");
    type(editor, QStringLiteral("C"));
    EXPECT_TRUE(words(editor->completionList()).contains(QStringLiteral("CF")));
    type(editor, QStringLiteral("F"));
    const QStringList rows = editor->completionList();
    ASSERT_EQ(words(rows), QStringList{QStringLiteral("CF")});
    EXPECT_TRUE(rows.first().endsWith(QStringLiteral("矩形塗りつぶし"))) << rows.first().toStdString();

    press(editor, Qt::Key_Tab);   // Enter would leave the whole word as it is and make the new line
    EXPECT_EQ(editor->text(), QStringLiteral("A\r\nCF "));
    EXPECT_TRUE(editor->completionList().isEmpty());
    EXPECT_EQ(editor->callTip(), QStringLiteral("CF 始点Ｘ座標, 始点Ｙ座標, Ｘサイズ, Ｙサイズ, カラー:"));
    EXPECT_EQ(editor->callTipParameter(), QStringLiteral("始点Ｘ座標"));
    type(editor, QStringLiteral("X+8,"));
    EXPECT_EQ(editor->callTipParameter(), QStringLiteral("始点Ｙ座標"));
    type(editor, QStringLiteral("(1,2),"));
    EXPECT_EQ(editor->callTipParameter(), QStringLiteral("Ｘサイズ"));
    press(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->callTipParameter(), QStringLiteral("始点Ｙ座標"));
    press(editor, Qt::Key_Escape);
    EXPECT_TRUE(editor->callTip().isEmpty());
    type(editor, QStringLiteral(",0,0,0:"));
    EXPECT_TRUE(editor->callTip().isEmpty());
}

TEST_F(CompletionTest, ChoicesWriteAsTheInsertionDialogDoes)
{
    const struct
    {
        QString typed;
        QString written;
    } cases[] = {
        {QStringLiteral("B"), QStringLiteral("B0,")},          // the first row: the catalogue's separator comes along
        {QStringLiteral("grBlt"), QStringLiteral("grBlt ")},   // a blank before the values
        {QStringLiteral("~F"), QStringLiteral("~FS ")},
        {QStringLiteral("TO"), QStringLiteral("TOC:")},        // no values
    };
    // ~FS calls a function of a separately supplied source: offered where a
    // page defines it.
    const QString defined = QStringLiteral("**FS a:\r\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ScenarioEditor *editor = newDocument(defined.toUtf8());
        type(editor, c.typed);
        ASSERT_FALSE(editor->completionList().isEmpty());
        press(editor, Qt::Key_Tab);
        EXPECT_EQ(editor->text(), defined + c.written);
    }
}

TEST_F(CompletionTest, LabelsFunctionsAndPagesAreOfferedAfterTheirSigns)
{
    TMainForm1 &form = start();
    header::writeLines(path(QStringLiteral("SRC.HED")),
                       header::compilerHeaderLines({QStringLiteral("main.adv"), QString(), QStringLiteral("次の場面.adv"),
                                                    QStringLiteral("MAP.ADV")}));
    header::DirHedFields fields;
    fields.compilerHeader = path(QStringLiteral("SRC.HED"));
    header::writeLines(path(QStringLiteral("DIR.HED")), header::dirHedLines(fields));
    form.DirHedPath = path(QStringLiteral("DIR.HED"));

    ScenarioEditor *editor = newDocument(cp932::encode(QStringLiteral(
        "*開始:\r\n*end:\r\n**関数 a:\r\n**func:\r\n*開始:\r\n; *notalabel:\r\n")));
    type(editor, QStringLiteral("@"));
    EXPECT_EQ(editor->completionList(), (QStringList{QStringLiteral("end"), QStringLiteral("開始")}));
    press(editor, Qt::Key_Down);
    press(editor, Qt::Key_Return);
    EXPECT_TRUE(editor->text().endsWith(QStringLiteral("\r\n@開始:")));   // the jump is whole

    type(editor, QStringLiteral("\n\\e"));
    EXPECT_EQ(editor->completionList(), QStringList{QStringLiteral("end")});
    type(editor, QStringLiteral("x"));
    EXPECT_TRUE(editor->completionList().isEmpty());

    type(editor, QStringLiteral(":\n~f"));
    EXPECT_EQ(editor->completionList(), QStringList{QStringLiteral("func")});
    press(editor, Qt::Key_Escape);
    EXPECT_TRUE(editor->completionList().isEmpty());
    type(editor, QStringLiteral(" 1:\n&#m"));
    EXPECT_EQ(editor->completionList(), (QStringList{QStringLiteral("main.adv"), QStringLiteral("MAP.ADV")}));
    type(editor, QStringLiteral(":\n%#"));
    EXPECT_EQ(editor->completionList(),
              (QStringList{QStringLiteral("main.adv"), QStringLiteral("次の場面.adv"), QStringLiteral("MAP.ADV")}));
    type(editor, QStringLiteral("x.adv:\n$"));
    EXPECT_EQ(editor->completionList(), (QStringList{QStringLiteral("end"), QStringLiteral("開始")}));
}

TEST_F(CompletionTest, EnterAfterAWholeWordMakesTheNewLineWithTheLinesIndent)
{
    const struct
    {
        const char *text;      // the document, the caret at its end
        const char *typed;     // then Enter, then "R"
        const char *written;
    } cases[] = {
        {"", "'あ' A", "'あ' A\r\nR"},                 // the list offered "A メッセージ改行"
        {"\t{X:\r\n\t\t'い'", " A", "\t{X:\r\n\t\t'い' A\r\n\t\tR"},
        {"", "TOC", "TOC:\r\nR"},                      // its ":" comes along
        {"*終わり:\r\n", "@終わり", "*終わり:\r\n@終わり:\r\nR"},
        {"\t", "CF", "\tCF\r\n\tR"},                   // its values may follow on the next line
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ScenarioEditor *editor = newDocument(cp932::encode(QString::fromUtf8(c.text)));
        type(editor, QString::fromUtf8(c.typed));
        EXPECT_FALSE(editor->completionList().isEmpty());
        press(editor, Qt::Key_Return);
        EXPECT_TRUE(editor->completionList().isEmpty());
        type(editor, QStringLiteral("R"));
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.written));
    }
    // A word not yet whole is still completed by Enter, without a new line.
    ScenarioEditor *editor = newDocument();
    type(editor, QStringLiteral("TO"));
    press(editor, Qt::Key_Return);
    EXPECT_EQ(editor->text(), QStringLiteral("TOC:"));
}

TEST_F(CompletionTest, TheAuthorsFunctionsShowTheirParametersAndVariablesAreOfferedInExpressions)
{
    ScenarioEditor *editor = newDocument(cp932::encode(QStringLiteral(
        "**移動 横, 縦:\r\n~0, 0:\r\n**FS 値:\r\n~0, 0:\r\n!得点:0!\r\n!得手:1!\r\n")));
    type(editor, QStringLiteral("\n"));
    main->Project->flush();   // the document's functions are known to the project
    // Only what the project defines: ~FS with the catalogue's description,
    // no other of the catalogue's "~" words.
    type(editor, QStringLiteral("~"));
    const QStringList rows = editor->completionList();
    EXPECT_EQ(words(rows), (QStringList{QStringLiteral("FS"), QStringLiteral("移動")}));
    EXPECT_TRUE(rows.first().endsWith(QString::fromUtf8(CommandRowCaptions[320]))) << rows.first().toStdString();
    type(editor, QStringLiteral("移"));
    press(editor, Qt::Key_Tab);
    EXPECT_TRUE(editor->text().endsWith(QStringLiteral("~移動 ")));
    EXPECT_EQ(editor->callTip(), QStringLiteral("~移動 横, 縦:"));
    EXPECT_EQ(editor->callTipParameter(), QStringLiteral("横"));
    type(editor, QStringLiteral("得"));
    EXPECT_EQ(editor->completionList(), (QStringList{QStringLiteral("得手"), QStringLiteral("得点")}));
    type(editor, QStringLiteral("点"));
    EXPECT_TRUE(editor->completionList().isEmpty());   // nothing but the word itself
    press(editor, Qt::Key_Escape);
    type(editor, QStringLiteral(","));
    EXPECT_EQ(editor->callTipParameter(), QStringLiteral("縦"));
    type(editor, QStringLiteral("1:\n!得"));
    EXPECT_EQ(editor->completionList(), (QStringList{QStringLiteral("得手"), QStringLiteral("得点")}));
}

TEST_F(CompletionTest, HoveringACommandOrF1OnItShowsTheCataloguesHelp)
{
    ScenarioEditor *editor = newDocument(cp932::encode(QStringLiteral("CF 1,2,3,4,5:\r\n'あ' A\r\n\tgrBlt 1,2,3,4,5,6:\r\n")));
    const struct
    {
        int position;   // in characters
        int command;    // whose help shows, 0 for none
    } cases[] = {
        {1, 35}, {2, 35},   // on CF, and right after it
        {3, 0},             // a value
        {19, 1},            // A after the message
        {24, 51},           // grBlt
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(editor->commandHelpAt(c.position), c.command ? commandHelp(c.command) : QString());
    }
    EXPECT_TRUE(commandHelp(51).contains(QStringLiteral("① 値 … 数値または変数")));

    // The mouse resting on grBlt, as the widget tells it.
    auto *text = static_cast<QsciScintillaBase *>(editor->focusProxy());
    const long onGrBlt = text->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0UL, 24L);
    // Beside the breakpoints' margin, where the text is.
    const int x = int(text->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, onGrBlt)) + 2;
    emit text->SCN_DWELLSTART(int(onGrBlt), x, 10);
    EXPECT_EQ(QToolTip::text(), commandHelp(51));
    QToolTip::hideText();
    // F1 with the caret on CF.
    editor->setCaretPosition(1);
    press(editor, Qt::Key_F1);
    EXPECT_EQ(QToolTip::text(), commandHelp(35));
    EXPECT_EQ(editor->text().left(2), QStringLiteral("CF"));
}

TEST_F(CompletionTest, TheTextIsInAFixedPitchFontWithColouringOrWithout)
{
    for (bool colouring : {true, false}) {
        ScenarioEditor *editor = newDocument();
        editor->setColouring(colouring);
        EXPECT_TRUE(QFontInfo(editor->focusProxy()->font()).fixedPitch()) << colouring;
    }
}

TEST_F(CompletionTest, CtrlSpaceAsksBeforeALetterAndTheViewMenuSwitchIsKept)
{
    ScenarioEditor *editor = newDocument("'x'\r\n");
    press(editor, Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
    EXPECT_GT(editor->completionList().size(), 300);
    EXPECT_EQ(editor->text(), QStringLiteral("'x'\r\n"));
    press(editor, Qt::Key_Escape);
    EXPECT_TRUE(editor->completionList().isEmpty());
    // In a message nothing is offered.
    type(editor, QStringLiteral("'C"));
    EXPECT_TRUE(editor->completionList().isEmpty());

    TMainForm1 &form = *main;
    form.CompletionView->trigger();
    EXPECT_FALSE(editor->completion());
    EXPECT_EQ(SettingsFile(folder).readText("VESK", "Completion"), QStringLiteral("0"));
    editor = newDocument();
    EXPECT_FALSE(editor->completion());
    type(editor, QStringLiteral("CF 1"));
    EXPECT_TRUE(editor->completionList().isEmpty());
    EXPECT_TRUE(editor->callTip().isEmpty());

    main.reset();
    TMainForm1 &again = start();
    EXPECT_FALSE(again.CompletionView->isChecked());
    again.CompletionView->trigger();
    EXPECT_TRUE(newDocument()->completion());
    EXPECT_EQ(SettingsFile(folder).readText("VESK", "Completion"), QStringLiteral("1"));
}

} // namespace
