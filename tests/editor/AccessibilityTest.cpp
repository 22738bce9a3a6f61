// What a screen reader gets from the scenario text, and what the editor
// spares itself while none listens.
#include "MainWindowFixture.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>

namespace {

// Turns accessibility on for its scope, as a connecting screen reader would, and off again at the
// end, so later code sees the quiet state.
struct Listening
{
    Listening() { QAccessible::setActive(true); }
    ~Listening() { QAccessible::setActive(false); }
};

// Asks the focus proxy, the inner Scintilla widget that takes keyboard focus, rather than the
// ScenarioEditor wrapper.
QAccessibleInterface *accessibleOf(ScenarioEditor *editor)
{
    return QAccessible::queryAccessibleInterface(editor->focusProxy());
}

// Reads which modification notifications Scintilla sends. A value of 0 means it sends none, so
// edits cost no notification work.
long changeEventMask(ScenarioEditor *editor)
{
    return static_cast<QsciScintillaBase *>(editor->focusProxy())
        ->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
}

} // namespace

TEST_F(MainWindowTest, TheTextIsReadToAScreenReaderOnlyWhileOneListens)
{
    // The bytes are written as given, so the editor has to decode them when it opens the file.
    const QString file = writeScenario(QStringLiteral("a.adv"), QByteArray("\x95\x5c\x8e\xa6 A\r\n"));
    TMainForm1 &form = start();
    form.openDroppedFile(file);
    ScenarioEditor *editor = currentEditor();

    QAccessibleInterface *quiet = accessibleOf(editor);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->role(), QAccessible::EditableText);
    // Without a listener the role is still reported, but there is no text interface and nothing to
    // read.
    EXPECT_EQ(quiet->textInterface(), nullptr);
    EXPECT_EQ(changeEventMask(editor), 0);

    {
        Listening screenReader;
        QAccessibleInterface *speaking = accessibleOf(editor);
        ASSERT_NE(speaking, nullptr);
        ASSERT_NE(speaking->textInterface(), nullptr);
        // The reader gets decoded characters, so a count of four covers the text and not its raw
        // bytes.
        EXPECT_EQ(speaking->textInterface()->text(0, 4), QStringLiteral("表示 A"));
        // While a reader listens, every kind of change is reported, so it can follow edits.
        EXPECT_EQ(changeEventMask(editor), QsciScintillaBase::SC_MODEVENTMASKALL);

        // A document opened while one listens speaks from the start.
        form.New1->trigger();
        // The document that New1 just created is now the current editor.
        QAccessibleInterface *fresh = accessibleOf(currentEditor());
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh->textInterface(), nullptr);
    }
    // After the listener's scope ends, the first editor drops both its text interface and its
    // event mask, so the change works in both directions.
    EXPECT_EQ(accessibleOf(editor)->textInterface(), nullptr);
    EXPECT_EQ(changeEventMask(editor), 0);
}
