// Byte fidelity of open and save, and the find and replace dialogs.
#include "MainWindowFixture.h"
#include "ProjectSession.h"

#include "Codec.h"
#include "SearchDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <unistd.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Opens the file through the main window's drop handler, so each test reaches its editor by the
// same route.
void openDropped(TMainForm1 &form, const QString &path)
{
    form.openDroppedFile(path);
}

// Returns the process's resident memory in bytes. The second field of /proc/self/statm counts
// resident pages, and multiplying by the page size turns that into bytes: 2000 pages of 4096 bytes
// give 8,192,000. When the file cannot be opened, or holds fewer than two fields, the result is 0.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// Some megabytes of every kind of byte, with a stretch of NUL bytes longer
// than a page of memory: large enough to be read in several pieces.
QByteArray largeMixedBytes()
{
    // A fixed seed makes every run write the same bytes, so a failing case can be reproduced
    // exactly.
    QRandomGenerator random(42);
    // 3 << 20 is 3 MiB, and the loop below fills every byte before the buffer is used.
    QByteArray bytes(3 << 20, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    // Overwrites the 65,536 bytes that start at offset 1 MiB with NULs. The replaced length equals
    // the inserted length, so the total size stays 3 MiB.
    bytes.replace(1 << 20, 1 << 16, QByteArray(1 << 16, '\0'));
    return bytes;
}

} // namespace

TEST_F(MainWindowTest, OpenAndSaveWithoutEditsKeepsEveryByte)
{
    // Each case pairs a name, printed when the case fails, with the exact bytes to write, open and
    // save.
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"plain Japanese, CR LF", QByteArray("\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\r\n!1:\r\n")},
        {"lone CR and LF, mixed", QByteArray("a\rb\nc\r\nd\n\re\r")},
        {"NUL bytes", QByteArray("a\0b\0\0c", 6)},
        {"invalid sequences", QByteArray("\x80\xa0\xfd\xfe\xff\x81\x20\x85\x40\x82")},
        {"NEC and IBM duplicates", QByteArray("\xed\x40\xee\xef\xfa\x40\x87\x90\xfa\x5c")},
        {"trailing lead byte", QByteArray("text\x88")},
        {"half-width katakana and backslash-trailing kanji", QByteArray("\xb1\xb2\x95\x5c\x5c")},
        {"megabytes of random bytes and NULs", largeMixedBytes()},
    };
    TMainForm1 &form = start();
    int n = 0;
    for (const auto &[name, bytes] : cases) {
        // Each case gets its own file (case0.adv, case1.adv, ...), so no case opens a file that an
        // earlier case wrote.
        const QString file = writeScenario(QStringLiteral("case%1.adv").arg(n++), bytes);
        openDropped(form, file);
        // Opening must not mark the document modified, even when its bytes cannot be decoded.
        EXPECT_FALSE(form.ChildForm1()->editor()->isModified()) << name;
        form.Save1->trigger();
        // The save must write back exactly the bytes the case wrote, with nothing normalised.
        EXPECT_EQ(testenv::readFile(file), bytes) << name;
    }
    // No case may raise any message or dialog through the scripted seam.
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(MainWindowTest, MemoryThatAnEditFillsWithZerosIsGivenBackAndTheTextStays)
{
    // A letter typed at the top of a document of some megabytes makes the
    // widget move all of its text and styles, writing every style byte.
    QByteArray bytes;
    // Each appended line is 20 bytes, so the loop stops after 419,431 lines, just over 8 MiB.
    while (bytes.size() < (8 << 20))
        bytes += "'\x8d\xa1\x93\xfa\x82\xcd\x82\xa2\x82\xa2\x93\x56\x8b\x43\x81\x42'\r\n";
    const QString file = writeScenario(QStringLiteral("large.adv"), bytes);
    TMainForm1 &form = start();
    openDropped(form, file);
    ScenarioEditor *editor = currentEditor();
    // Typing a letter and then deleting it leaves the text as it was opened, but it makes the
    // widget rewrite its buffers. The events go to the inner text widget that receives the focus.
    for (auto [key, letter] : {std::pair{Qt::Key_A, QStringLiteral("a")}, std::pair{Qt::Key_Backspace, QString()}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, letter);
        QCoreApplication::sendEvent(editor->focusProxy(), &press);
    }

    // Given back a while after the last edit. The page's own reading after
    // the pause in typing comes first: what it takes and gives back is no
    // part of this.
    form.Project->flush();
    // The baseline is taken after the flush, so memory taken or given back by the flush does not
    // count.
    const qint64 before = residentBytes();
    QElapsedTimer waited;
    waited.start();
    // Polls events in 50 ms slices until resident memory has fallen by at least the document's
    // size, giving up after 5 s.
    while (before - residentBytes() < bytes.size() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(before - residentBytes(), bytes.size());
    // Memory given back in under 1.5 s of waiting fails here, because the release must come only
    // after a pause.
    EXPECT_GE(waited.elapsed(), 1500);
    form.Save1->trigger();
    // The memory release must not touch the text: saving still writes the original bytes.
    EXPECT_EQ(testenv::readFile(file), bytes);
}

TEST_F(MainWindowTest, AnEditChangesOnlyTheEditedBytes)
{
    // These are 19 bytes. The undecodable first byte counts as one character, so the text "two"
    // starts at character 7, right after the CR LF.
    const QByteArray before = QByteArray("\x80 one\r\ntwo\nthree\r\xed\x40", 19);
    const QString file = writeScenario("edit.adv", before);
    TMainForm1 &form = start();
    openDropped(form, file);
    ScenarioEditor *editor = form.ChildForm1()->editor();
    editor->select(7, 3);   // "two"
    editor->replaceSelection(QStringLiteral("二"));
    editor->setCaretPosition(editor->length());
    // With the caret at the end, the paste appends. The expected length is 19 − 3 + 2 for the
    // replacement, + 2 for the CR LF, + 3 for "end", which gives 23.
    editor->replaceSelectionAsPaste(QStringLiteral("\nend"));
    form.Save1->trigger();
    // New lines take the file's first line break.
    EXPECT_EQ(testenv::readFile(file), QByteArray("\x80 one\r\n\x93\xf1\nthree\r\xed\x40\r\nend", 23));
}

TEST_F(MainWindowTest, TypedOrPastedTextShowsWhatASaveWrites)
{
    const std::pair<const char *, const char *> cases[] = {
        {"あ～①髙∵", "あ～①髙∵"},   // all in code page 932, NEC and IBM rows too
        {"café 😀", "caf? ?"},       // no code page 932 form: "?" at once, not at the save
        {"x\r\ny", "x\r\ny"},
    };
    TMainForm1 &form = start();
    form.New1Click();
    ScenarioEditor *editor = form.ChildForm1()->editor();
    for (const auto &[typed, shown] : cases) {
        // Each case replaces the whole text, so it starts from nothing the previous case left
        // behind.
        editor->select(0, editor->length());
        editor->replaceSelection(QString::fromUtf8(typed));
        EXPECT_EQ(editor->text(), QString::fromUtf8(shown)) << typed;
        // What is shown must decode from the bytes a save would write, with no difference hidden
        // until saving.
        EXPECT_EQ(cp932::decode(editor->bytes()), editor->text()) << typed;
    }

    QApplication::clipboard()->setText(QStringLiteral("é表"));
    editor->select(0, editor->length());
    form.Timer1Timer();
    form.Paste1->trigger();
    EXPECT_EQ(editor->text(), QStringLiteral("?表"));
    // A single undo restores "x\r\ny", the last case's text, so the paste, including its "?"
    // substitution, counts as one step.
    editor->undo();
    EXPECT_EQ(editor->text(), QStringLiteral("x\r\ny"));

    // Typed on the keyboard and committed by an input method.
    QWidget *text = editor->focusProxy();
    editor->setCaretPosition(0);
    // The key carries its character only in the event text, with no key code, as a keyboard layout
    // may send it.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(text, &key);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("😀漢"));
    QApplication::sendEvent(text, &composed);
    // The character outside the BMP becomes a single "?", not one per UTF-16 unit, just as "😀" did
    // in the second case.
    EXPECT_EQ(editor->text(), QStringLiteral("??漢x\r\ny"));
}

TEST_F(MainWindowTest, EachUndecodableByteIsOneCharacterToTheCaret)
{
    const QString file = writeScenario("bytes.adv", QByteArray("a\x80\xa0\xfd\xfe\xff" "b"));
    TMainForm1 &form = start();
    openDropped(form, file);
    ScenarioEditor *editor = form.ChildForm1()->editor();
    // Seven bytes give seven characters: each of the five undecodable bytes is one character.
    ASSERT_EQ(editor->length(), 7);
    editor->select(4, 1); // the 0xFE
    // Deleting the single character at index 4 must remove exactly that one byte from the saved
    // file.
    editor->replaceSelection(QString());
    form.Save1->trigger();
    EXPECT_EQ(testenv::readFile(file), QByteArray("a\x80\xa0\xfd\xff" "b"));
}

TEST_F(MainWindowTest, SearchDialogsAreModelessWithMatchCaseAndDirectionShown)
{
    TMainForm1 &form = start();
    form.show();
    form.New1Click();
    form.Timer1Timer();
    form.Find1->trigger();
    FindDialog *find = form.FindDialog1();
    EXPECT_TRUE(find->isVisible());
    EXPECT_FALSE(find->isModal());
    // Neither dialog offers a whole-word option. Match case is offered, and searching starts
    // downward.
    EXPECT_FALSE(find->WholeWordBox->isVisible());
    EXPECT_TRUE(find->MatchCaseBox->isVisible());
    EXPECT_TRUE(find->DirectionBox->isVisible());
    EXPECT_TRUE(find->searchDown());

    ScenarioEditor *editor = form.ChildForm1()->editor();
    editor->replaceSelection(QStringLiteral("pick me"));
    // The four selected characters seed the replace dialog's search text.
    editor->select(0, 4);
    form.Replace1->trigger();
    ReplaceDialog *replace = form.ReplaceDialog1();
    EXPECT_TRUE(replace->isVisible());
    EXPECT_EQ(replace->findText(), QStringLiteral("pick"));
    EXPECT_FALSE(replace->WholeWordBox->isVisible());
    EXPECT_TRUE(replace->MatchCaseBox->isVisible());

    // Closing a document closes both.
    seam->answer(ui::Answer::No);
    form.Close1->trigger();
    EXPECT_FALSE(find->isVisible());
    EXPECT_FALSE(replace->isVisible());
}

TEST_F(MainWindowTest, FindNextWalksTowardTheEndFindingOverlapsThenRestarts)
{
    struct Case
    {
        const char *text;
        const char *what;
        bool matchCase;
        bool upward;
        std::vector<int> stops;   // -1: the "not found" message
    };
    // A stop of −1 resets the caret to 0, so the next click restarts from the top: "aaaa" finds
    // the overlapping matches at 0, 1 and 2, then wraps to 0. Half-width katakana does not match
    // full-width: "ｶﾀｶﾅ" fills 0–3 and the space is at 4, so "カ" is found only at 5 and 7.
    const Case cases[] = {
        {"aaaa", "aa", false, false, {0, 1, 2, -1, 0}},
        {"aaaa", "aa", false, true, {0, 1, 2, -1, 0}},
        {"x one x", "one", false, false, {2, -1, 2, -1}},
        {"Abc abc ABC", "abc", false, false, {0, 4, 8, -1}},
        {"Abc abc ABC", "abc", true, false, {4, -1, 4}},
        {"表示と表と表", "表", false, false, {0, 3, 5, -1}},
        {"ｶﾀｶﾅ カタカナ", "カ", false, false, {5, 7, -1}},
        {"1+1=2, 1+1", "1+1", false, false, {0, 7, -1}},
        {"表a 表A", "表A", false, false, {0, 3, -1}},
        {"表a 表A", "表A", true, false, {3, -1}},
    };
    TMainForm1 &form = start();
    form.show();
    form.New1Click();
    form.Timer1Timer();
    ScenarioEditor *editor = form.ChildForm1()->editor();
    FindDialog *dialog = form.FindDialog1();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        editor->select(0, editor->length());
        editor->replaceSelection(QString::fromUtf8(c.text));
        // Every case starts its search at the top with nothing selected.
        editor->setCaretPosition(0);
        form.Find1->trigger();
        dialog->setFindText(QString::fromUtf8(c.what));
        dialog->MatchCaseBox->setChecked(c.matchCase);
        (c.upward ? dialog->UpButton : dialog->DownButton)->setChecked(true);
        for (int stop : c.stops) {
            // Cleared before each click, so the seam then holds only what that click raised.
            seam->clear();
            dialog->FindNextButton->click();
            if (stop < 0) {
                ASSERT_EQ(seam->messages().size(), 1u);
                EXPECT_EQ(seam->messages()[0].caption, QStringLiteral("Vesk"));
                EXPECT_EQ(seam->messages()[0].text, QStringLiteral("検索が終了しました"));
                EXPECT_EQ(editor->caretPosition(), 0);
                EXPECT_FALSE(editor->hasSelection());
            } else {
                EXPECT_TRUE(seam->calls().empty());
                EXPECT_EQ(editor->selectionStart(), stop);
                // The selection's length is the search text's length in UTF-16 units.
                EXPECT_EQ(editor->selectionLength(), QString::fromUtf8(c.what).size());
            }
        }
    }
    // The dialog stays open through every search and every "not found" message.
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainWindowTest, ReplaceStepReplacesAnySelectionThenFinds)
{
    TMainForm1 &form = start();
    form.show();
    form.New1Click();
    ScenarioEditor *editor = form.ChildForm1()->editor();
    editor->replaceSelection(QStringLiteral("one two one"));
    editor->select(4, 3);   // "two": not what is looked for
    form.Timer1Timer();
    form.Replace1->trigger();
    ReplaceDialog *dialog = form.ReplaceDialog1();
    dialog->setFindText(QStringLiteral("one"));
    dialog->setReplaceText(QStringLiteral("1"));
    // The selected "two" is replaced even though it is not the search text. The search then
    // resumes after it: "one 1 one" has its next "one" at 6.
    dialog->FindNextButton->click();
    EXPECT_EQ(editor->text(), QStringLiteral("one 1 one"));
    EXPECT_EQ(editor->selectionStart(), 6);

    dialog->FindNextButton->click();
    EXPECT_EQ(editor->text(), QStringLiteral("one 1 1"));
    // The second step replaces the selected "one" at 6, finds nothing after it, and raises the one
    // "not found" message.
    ASSERT_EQ(seam->messages().size(), 1u);   // nothing after it

    dialog->ReplaceAllButton()->click();
    EXPECT_EQ(editor->text(), QStringLiteral("1 1 1"));
    // A single undo takes back the whole Replace All.
    editor->undo();
    EXPECT_EQ(editor->text(), QStringLiteral("one 1 1"));
}
