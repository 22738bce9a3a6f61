// Completion and parameter hints in a document, driven by keys as an author
// types: the catalogue's mnemonics with their help, the document's labels and
// functions, the compiler header's pages, the call tip that follows the
// commas, Ctrl+Space and Esc, and the view menu's switch kept in Vesk.ini.
#include "MainWindowFixture.h"

#include "Codec.h"
#include "HeaderFile.h"
#include "SettingsFile.h"

#include <QAction>
#include <QKeyEvent>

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

    press(editor, Qt::Key_Return);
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ScenarioEditor *editor = newDocument();
        type(editor, c.typed);
        ASSERT_FALSE(editor->completionList().isEmpty());
        press(editor, Qt::Key_Tab);
        EXPECT_EQ(editor->text(), c.written);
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
    EXPECT_TRUE(editor->text().endsWith(QStringLiteral("\r\n@開始")));

    type(editor, QStringLiteral(":\n\\e"));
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
