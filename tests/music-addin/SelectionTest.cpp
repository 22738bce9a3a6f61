// Browsing, checking files onto the selection list and the selection list
// dialog, on real folders.
#include "OnkaFixture.h"
#include "Error.h"
#include "FolderTree.h"
#include "Unit2.h"

#include <QListWidget>

namespace {

// Makes the folder and any missing parents. Each file holds only "x", since listing and checking
// never read the content.
void makeFiles(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    for (const QString &name : names)
        testenv::writeFile(folder + '/' + name, "x");
}

} // namespace

TEST_F(OnkaFixture, TheCheckListShowsTheMusicFilesSortedWithoutRegardToCase)
{
    // Only music files are listed: the dot-file and the text file drop out. Sorting ignores case,
    // so "A.WAV" comes before "b.mid".
    makeFiles(music, {"b.mid", "A.WAV", "c.mid", ".hidden.mid", "readme.txt"});
    start("", "", "");
    // SetUp made the music folder current, and the browser opens on the current folder.
    EXPECT_EQ(form->DirectoryListBox1->folder(), music);
    EXPECT_EQ(checkListTexts(), QStringList({"A.WAV", "b.mid", "c.mid"}));
    EXPECT_TRUE(checkedTexts().isEmpty());
}

TEST_F(OnkaFixture, CheckingAddsTheFullPathAndUncheckingRemovesIt)
{
    makeFiles(music, {"a.mid", "b.mid", "c.wav"});
    start("", "", "");
    click("b.mid");
    click("c.wav");
    click("a.mid");
    // Entries keep the order of checking, not the list's order. Unchecking removes just that path
    // and leaves the rest in order.
    EXPECT_EQ(form->ListForm1->entries(), QStringList({music + "/b.mid", music + "/c.wav", music + "/a.mid"}));
    click("c.wav");
    EXPECT_EQ(form->ListForm1->entries(), QStringList({music + "/b.mid", music + "/a.mid"}));
}

TEST_F(OnkaFixture, LeavingAFolderAndComingBackChecksItsEntriesAgain)
{
    // MUSIC holds both b.mid and B.MID, and only b.mid is checked. On return only the exact-case
    // name is checked again, and OTHER's b.mid, a different path, stays unchecked.
    makeFiles(music + "/MUSIC", {"b.mid", "B.MID"});
    makeFiles(music + "/OTHER", {"b.mid"});
    start("", "", "");
    form->DirectoryListBox1->setFolder(music + "/MUSIC");
    click("b.mid");
    form->DirectoryListBox1->setFolder(music + "/OTHER");
    EXPECT_TRUE(checkedTexts().isEmpty()); // the same name elsewhere is another file
    form->DirectoryListBox1->setFolder(music + "/MUSIC");
    EXPECT_EQ(checkedTexts(), QStringList({"b.mid"})); // letter case counts
}

TEST_F(OnkaFixture, AtTheRootTheEntryHasNoDoubledSeparator)
{
    start("", "", "");
    form->DirectoryListBox1->setFolder("/");
    // Nobody may write into the root here, so the row is put in by hand.
    const auto add = [&] {
        auto *item = new QListWidgetItem("b.mid", form->CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    };
    // Blocking the list's signals means the check handler runs only when called by hand below,
    // once per step, instead of also on each setCheckState.
    const QSignalBlocker blocker(form->CheckListBox1);
    form->CheckListBox1->clear();
    add();
    form->CheckListBox1ClickCheck(form->CheckListBox1->item(0));
    form->CheckListBox1->item(0)->setCheckState(Qt::Checked);
    // The first call sees the row unchecked; the second sees it checked and must add the root path
    // joined as "/b.mid".
    form->CheckListBox1ClickCheck(form->CheckListBox1->item(0));
    EXPECT_EQ(form->ListForm1->entries(), QStringList({"/b.mid"}));
    form->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
    // With the row unchecked by hand, DirectoryListBox1Change re-checks it from the stored
    // "/b.mid" entry.
    form->DirectoryListBox1Change();
    EXPECT_EQ(checkedTexts(), QStringList({"b.mid"}));
}

TEST_F(OnkaFixture, ARowDeletedInTheSelectionListLosesItsCheckMark)
{
    makeFiles(music, {"a.mid", "b.mid"});
    start("", "", "");
    click("a.mid");
    click("b.mid");
    // onModal stands in for the dialog's modal run and returns the lambda's value as its result.
    // The lambda presses delete (削除) with no row chosen, then deletes row 1 (b.mid) and closes
    // with Button2.
    seam->onModal([](QDialog &dialog) {
        auto &list = static_cast<TListForm1 &>(dialog);
        list.Button1->click(); // nothing selected: nothing deleted
        EXPECT_EQ(list.ListBox1->count(), 2);
        list.ListBox1->setCurrentRow(1);
        list.Button1->click();
        list.Button2->click();
        return int(list.result());
    });
    form->BitBtn1->click();
    EXPECT_EQ(form->ListForm1->entries(), QStringList({music + "/a.mid"}));
    // Back in the main window, the row whose entry was deleted in the dialog is unchecked and the
    // other stays checked.
    EXPECT_EQ(checkedTexts(), QStringList({"a.mid"}));
}

TEST_F(OnkaFixture, AFolderThatCannotBeListedIsReportedAndTheListStays)
{
    makeFiles(music, {"a.mid"});
    start("", "", "");
    // A folder that cannot be listed throws Error from setFolder, leaving both the shown folder
    // and its rows as they were.
    EXPECT_THROW(form->DirectoryListBox1->setFolder(music + "/gone"), Error);
    EXPECT_EQ(checkListTexts(), QStringList({"a.mid"}));
    EXPECT_EQ(form->DirectoryListBox1->folder(), music);
}
