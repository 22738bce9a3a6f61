// The insertion dialog and the text it assembles.
#include "ElidedGroupBox.h"
#include "CommandText.h"
#include "Commandform.h"
#include "ScriptedSeam.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <limits>

// Each case expects the mnemonic, the values joined by commas, then ":" and, when newline is set,
// "\n". Values go in verbatim, so " a,b: " keeps its blanks and separators, and an empty value
// leaves "MS3,:". Whether a blank follows the mnemonic depends on both sides. "CT" with "V1" gives
// "CT V1", but "CT" with "1" gives "CT1". In these cases a first value starting with "-" or with a
// non-ASCII character never gets a blank.
TEST(CommandText, AssemblesMnemonicValuesAndSeparators)
{
    struct Case { const char *mnemonic; QStringList values; bool newline; const char *text; };
    const Case cases[] = {
        {"B1,", {"1", "450", "100", "150", "100", "1"}, false, "B1,1,450,100,150,100,1:"},
        {"B1,", {"1", "450", "100", "150", "100", "1"}, true, "B1,1,450,100,150,100,1:\n"},
        {"CB", {"0", "0", "0", "0", "0"}, false, "CB0,0,0,0,0:"},
        {"MS", {"3", ""}, false, "MS3,:"},
        {"LL 0,", {"2", "5", "10"}, false, "LL 0,2,5,10:"},
        {"B0,", {"-5"}, false, "B0,-5:"},
        {"X", {" a,b: "}, false, "X a,b: :"},
        // Where the mnemonic and the first value would read as one name.
        {"CT", {"V1", "0", "0"}, false, "CT V1,0,0:"},
        {"CT", {"変数", "0", "0"}, false, "CT変数,0,0:"},
        {"CT", {"1", "0", "0"}, false, "CT1,0,0:"},
        {"grBlt", {"0", "0", "640", "480", "0", "0"}, false, "grBlt 0,0,640,480,0,0:"},
        {"grBlt", {"V1", "0", "0", "0", "0", "0"}, false, "grBlt V1,0,0,0,0,0:"},
        {"grBlt", {"-5", "0", "0", "0", "0", "0"}, false, "grBlt-5,0,0,0,0,0:"},
        {"dec", {"_count"}, false, "dec _count:"},
        {"inc", {"V"}, false, "inc V:"},
        {"N+", {"V", "3", "1"}, false, "N+V,3,1:"},
        {"B10,", {"X", "Y"}, false, "B10,X,Y:"},
        // A "~" function runs into a value beginning with a letter, digit or "_".
        {"~FS", {"16"}, false, "~FS 16:"},
        {"~PS", {"1", "2", "3", "4"}, false, "~PS 1,2,3,4:"},
        {"~FS", {"_size"}, false, "~FS _size:"},
        {"~FS", {"-1"}, false, "~FS-1:"},
        {"~FS", {"変数"}, false, "~FS変数:"},
    };
    // Streaming the mnemonic names the failing case, since the loop reports every case under the
    // same test name.
    for (const Case &c : cases)
        EXPECT_EQ(assembleCommandText(QString::fromUtf8(c.mnemonic), c.values, c.newline),
                  QString::fromUtf8(c.text))
            << c.mnemonic;
}

// A parameterless mnemonic ends in ":", and the assembled text sometimes drops it and sometimes
// keeps it. "A:" and "R:" lose it, while "TOC:", "~GT:" and "sndStop:" keep it. The newline flag
// still appends "\n" either way.
TEST(CommandText, ParameterlessCommands)
{
    struct Case { const char *mnemonic; bool newline; const char *text; };
    for (const Case c : {Case{"A:", false, "A"}, Case{"A:", true, "A\n"}, Case{"R:", false, "R"},
                         Case{"TOC:", false, "TOC:"}, Case{"~GT:", true, "~GT:\n"},
                         Case{"sndStop:", false, "sndStop:"}})
        EXPECT_EQ(parameterlessCommandText(QString::fromUtf8(c.mnemonic), c.newline),
                  QString::fromUtf8(c.text));
}

namespace {

// Fills the first entries in the given order and leaves the rest as empty strings, so callers pass
// at most ten texts.
std::array<QString, 10> descriptions(std::initializer_list<const char *> texts)
{
    std::array<QString, 10> all;
    std::size_t i = 0;
    for (const char *t : texts)
        all[i++] = QString::fromUtf8(t);
    return all;
}

// Sends press then release synchronously, with no text attached, so the receiver sees only the key
// code. Escape, Return and Tab are recognised from the key code alone.
void press(QWidget *widget, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// The seam is declared before the form, so it is built first and destroyed last, spanning the
// form's whole lifetime.
class CommandformTest : public ::testing::Test
{
protected:
    ScopedScriptedSeam seam;
    TCommandForm1 form;

    // isVisibleTo asks whether a group would be visible relative to the form, so the count works
    // even while the form itself is never shown.
    int visibleGroups() const
    {
        int n = 0;
        for (QGroupBox *g : form.GroupBoxes)
            n += g->isVisibleTo(&form) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(CommandformTest, LayoutOfGroupsAndButtons)
{
    // Equal minimum and maximum sizes make the dialog fixed-size.
    EXPECT_EQ(form.size(), QSize(411, 239));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(form.GroupBoxes[i]->objectName(), QStringLiteral("GroupBox%1").arg(i + 1));
        // Two columns of five groups, 40 px apart with a 1 px overlap. For example, the seventh
        // group (i = 6) sits at x = 208 and y = (6 % 5) * 40 = 40.
        EXPECT_EQ(form.GroupBoxes[i]->geometry(), QRect(i < 5 ? 0 : 208, (i % 5) * 40, 201, 41));
        // Radio buttons are numbered in pairs per group. The third group (i = 2) holds
        // RadioButton5 for a constant and RadioButton6 for text.
        EXPECT_EQ(form.ConstantButtons[i]->objectName(), QStringLiteral("RadioButton%1").arg(2 * i + 1));
        EXPECT_EQ(form.TextButtons[i]->objectName(), QStringLiteral("RadioButton%1").arg(2 * i + 2));
        EXPECT_EQ(form.ConstantButtons[i]->pos(), QPoint(8, 16));
        EXPECT_EQ(form.CSpinEdits[i]->geometry().topLeft(), QPoint(24, 16));
        EXPECT_EQ(form.CSpinEdits[i]->width(), 65);
        EXPECT_EQ(form.TextButtons[i]->pos(), QPoint(96, 16));
        EXPECT_EQ(form.Edits[i]->geometry().topLeft(), QPoint(112, 16));
        EXPECT_EQ(form.Edits[i]->width(), 81);
        // Tag is 1-based, one more than the group's index.
        EXPECT_EQ(form.CSpinEdits[i]->Tag, i + 1);
        EXPECT_EQ(form.CSpinEdits[i]->toolTip(), QStringLiteral("規定値入力用"));
        EXPECT_EQ(form.Edits[i]->toolTip(), QStringLiteral("変数、文字列入力用"));
        EXPECT_EQ(form.CSpinEdits[i]->minimum(), std::numeric_limits<int>::min());
        EXPECT_EQ(form.CSpinEdits[i]->maximum(), std::numeric_limits<int>::max());
        EXPECT_TRUE(form.ConstantButtons[i]->isChecked());
        EXPECT_EQ(form.Edits[i]->maxLength(), std::numeric_limits<int>::max());
    }
    // The three buttons share one row, 80 px apart.
    struct Button { QPushButton *button; const char *caption; int x; };
    for (const Button b : {Button{form.BitBtn1, "挿入", 176}, Button{form.BitBtn2, "ｷｬﾝｾﾙ", 256},
                           Button{form.BitBtn3, "ﾍﾙﾌﾟ(&H)", 336}}) {
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->geometry(), QRect(b.x, 208, 73, 25));
    }
    // Being the default button is what lets Return insert in the Enter test below.
    EXPECT_TRUE(form.BitBtn1->isDefault());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("コマンドエクスプローラー"));
}

TEST_F(CommandformTest, PrepareShowsOneGroupPerParameterWithItsCaption)
{
    // prepare shows one group per parameter, captions them from the descriptions, and puts the
    // mnemonic in parentheses in the window title.
    form.prepare(QStringLiteral("B1,"), descriptions({"a", "b", "c", "d", "e", "f"}), 6, false);
    EXPECT_EQ(visibleGroups(), 6);
    EXPECT_EQ(form.GroupBoxes[5]->title(), QStringLiteral("f"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("コマンドエクスプローラー(B1,)"));

    // A caption longer than the group's title line shows whole as its tool tip.
    const char *longest = "0:フェード終了後停止しない/1:フェード終了後停止する";
    // Reusing the form with a different count checks that each prepare replaces the previous
    // captions and visibility.
    form.prepare(QStringLiteral("SX"), descriptions({"a", "b", "c", "d", longest}), 5, false);
    EXPECT_EQ(form.GroupBoxes[4]->title(), QString::fromUtf8(longest));
    EXPECT_EQ(form.GroupBoxes[4]->toolTip(), QString::fromUtf8(longest));
    // It is drawn cut short with "…"; a short one is drawn whole.
    const auto *drawn = qobject_cast<ElidedGroupBox *>(form.GroupBoxes[4]);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->shownTitle().endsWith(u'…')) << drawn->shownTitle().toStdString();
    // chopped(1) drops the trailing "…", and what remains must be a prefix of the full caption.
    EXPECT_TRUE(QString::fromUtf8(longest).startsWith(drawn->shownTitle().chopped(1)));
    EXPECT_EQ(qobject_cast<ElidedGroupBox *>(form.GroupBoxes[0])->shownTitle(), QStringLiteral("a"));

    // With a count of 1, only the first group stays shown and it keeps its place at the origin.
    form.prepare(QStringLiteral("G"), descriptions({"g"}), 1, false);
    EXPECT_EQ(visibleGroups(), 1);
    EXPECT_TRUE(form.GroupBoxes[0]->isVisibleTo(&form));
    EXPECT_EQ(form.GroupBoxes[0]->pos(), QPoint(0, 0));

    // Ten is the largest count, and it shows every group.
    form.prepare(QStringLiteral("CD"), descriptions({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}), 10, false);
    EXPECT_EQ(visibleGroups(), 10);
}

TEST_F(CommandformTest, InsertAssemblesFromConstantsAndTexts)
{
    // The last argument asks for a trailing "\n" on the assembled text.
    form.prepare(QStringLiteral("MS"), descriptions({"a", "b"}), 2, true);
    // The seam runs this callback in place of the modal loop, and its return value becomes the
    // dialog's result.
    seam->onModal([&](QDialog &) {
        form.CSpinEdits[0]->setValue(3);
        // Group 2 switched to text with an empty box contributes an empty value, which gives
        // "MS3,:\n".
        form.TextButtons[1]->setChecked(true);
        form.BitBtn1->click();
        return form.result();
    });
    EXPECT_EQ(form.showPrepared(), QDialog::Accepted);
    EXPECT_EQ(form.commandText(), QStringLiteral("MS3,:\n"));
    ASSERT_EQ(seam->calls().size(), 1u);
    // The seam records one modal showing per call, with the dialog's title as its text.
    EXPECT_EQ(seam->calls()[0].text, QStringLiteral("コマンドエクスプローラー(MS)"));
}

TEST_F(CommandformTest, EachShowingResetsValuesAndKeepsTheRadioChoice)
{
    form.prepare(QStringLiteral("CT"), descriptions({"a", "b", "c"}), 3, false);
    seam->onModal([&](QDialog &) {
        form.TextButtons[0]->setChecked(true);
        form.Edits[0]->setText(QStringLiteral("V1"));
        form.CSpinEdits[1]->setValue(-5);
        // Group 3 stays on its constant, so this text is ignored and its spin's 0 is used instead.
        form.Edits[2]->setText(QStringLiteral("unused"));
        form.BitBtn1->click();
        return form.result();
    });
    form.showPrepared();
    EXPECT_EQ(form.commandText(), QStringLiteral("CT V1,-5,0:"));

    // Next command: group 1 is still on text, with its box emptied; the
    // constants are back at 0.
    form.prepare(QStringLiteral("CB"), descriptions({"a", "b", "c", "d", "e"}), 5, false);
    seam->onModal([&](QDialog &) {
        EXPECT_TRUE(form.TextButtons[0]->isChecked());
        EXPECT_TRUE(form.ConstantButtons[1]->isChecked());
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(form.Edits[i]->text().isEmpty());
            EXPECT_EQ(form.CSpinEdits[i]->value(), 0);
            EXPECT_EQ(form.ParamValues[i], QStringLiteral("0"));
        }
        form.BitBtn1->click();
        return form.result();
    });
    form.showPrepared();
    EXPECT_EQ(form.commandText(), QStringLiteral("CB,0,0,0,0:"));
}

TEST_F(CommandformTest, SpinEditTextBecomesTheParameterValue)
{
    // ParamValues[3] follows the spin's shown text on every change, including the int extremes and
    // a step from the arrows.
    TCSpinEdit *spin = form.CSpinEdits[3];
    struct Case { int value; const char *text; };
    for (const Case c : {Case{-5, "-5"}, Case{450, "450"}, Case{0, "0"},
                         Case{std::numeric_limits<int>::min(), "-2147483648"},
                         Case{std::numeric_limits<int>::max(), "2147483647"}}) {
        spin->setValue(c.value);
        EXPECT_EQ(form.ParamValues[3], QString::fromUtf8(c.text));
    }
    spin->setValue(7);
    spin->stepBy(1);
    EXPECT_EQ(form.ParamValues[3], QStringLiteral("8"));

    // A lone minus sign is no whole number: it counts as 0 and shows 0 once
    // the input is left.
    spin->findChild<QLineEdit *>()->setText(QStringLiteral("-"));
    EXPECT_EQ(form.ParamValues[3], QStringLiteral("0"));
    spin->interpretText();
    EXPECT_EQ(spin->findChild<QLineEdit *>()->text(), QStringLiteral("0"));
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(form.ParamValues[3], QStringLiteral("0"));
}
TEST_F(CommandformTest, CancelByButtonEscOrCloseBoxInsertsNothing)
{
    form.prepare(QStringLiteral("G"), descriptions({"g"}), 1, false);
    // std::function gives the three different lambdas one element type.
    const std::function<void()> cancels[] = {
        [&] { form.BitBtn2->click(); },
        [&] { press(&form, Qt::Key_Escape); },
        [&] { form.close(); },
    };
    for (const auto &cancel : cancels) {
        seam->onModal([&](QDialog &) {
            // The form is shown first so that isVisible can prove each cancel path hides it again.
            form.show();
            form.CSpinEdits[0]->setValue(9);
            cancel();
            EXPECT_FALSE(form.isVisible());
            return form.result();
        });
        // Cancelling yields Rejected and no text, even though a value was set to 9.
        EXPECT_EQ(form.showPrepared(), QDialog::Rejected);
        EXPECT_TRUE(form.commandText().isEmpty());
    }
}

TEST_F(CommandformTest, EnterPressesInsertAndHelpDoesNothing)
{
    form.prepare(QStringLiteral("G"), descriptions({"g"}), 1, false);
    seam->onModal([&](QDialog &) {
        form.show();
        form.CSpinEdits[0]->setValue(12);
        // Help neither closes the dialog nor assembles text.
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.commandText().isEmpty());
        // Return triggers the default insert button, giving "G12:" from the value 12.
        press(&form, Qt::Key_Return);
        return form.result();
    });
    EXPECT_EQ(form.showPrepared(), QDialog::Accepted);
    EXPECT_EQ(form.commandText(), QStringLiteral("G12:"));
}

TEST_F(CommandformTest, KeyboardOrderPassesOverHiddenGroups)
{
    form.prepare(QStringLiteral("ZA"), descriptions({"a", "b"}), 2, false);
    form.show();
    // An active window is needed for focusWidget to report the focused child.
    QApplication::setActiveWindow(&form);
    std::vector<QString> order;
    form.ConstantButtons[0]->setFocus();
    // Twelve presses go past the nine reachable widgets and show that Tab wraps to the first
    // group. Hidden groups 3–10 are skipped, and each shown group contributes its checked radio
    // button, spin and edit. A missing focus is recorded as "none".
    for (int i = 0; i < 12; ++i) {
        QWidget *focused = QApplication::focusWidget();
        order.push_back(focused ? focused->objectName() : QStringLiteral("none"));
        press(focused, Qt::Key_Tab);
    }
    // Tab reaches the chosen one of a group's two radio buttons; the arrow
    // keys move between them.
    const std::vector<QString> expected = {
        "RadioButton1", "CSpinEdit1", "Edit1", "RadioButton3", "CSpinEdit2", "Edit2",
        "BitBtn1",      "BitBtn2",    "BitBtn3", "RadioButton1", "CSpinEdit1", "Edit1"};
    EXPECT_EQ(order, expected);
    form.hide();
}
