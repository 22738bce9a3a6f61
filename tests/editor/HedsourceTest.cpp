// The source list editor on real headers in temporary project folders.
#include "Hedsource.h"

#include "Codec.h"
#include "ScriptedSeam.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Collects the text of every row in list order; a blank entry comes back as an empty string, which
// is how the expectations below write empty lines of a header.
QStringList entriesOf(const QListWidget *list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

// Each test gets a new project folder whose name has Japanese text and a space, with a source
// folder, an obj folder and a DIR.HED that names the compiler header in the former and the linker
// header in the latter.
class HedsourceTest : public testing::Test
{
protected:
    // Records the messages (icon and text) and the other calls the dialog makes, read back through
    // seam->messages() and seam->calls().
    ScopedScriptedSeam seam;
    TVeskHeaderSource1 dialog;
    QString project = testenv::freshFolder(QStringLiteral("プロジェクト 表"));
    // Members are initialised in declaration order, so project must stay above src, obj and hed,
    // and src and obj above comp and link, which are built from them.
    QString src = project + QStringLiteral("/ソース 1/");
    QString obj = project + QStringLiteral("/obj/");
    QString hed = project + QStringLiteral("/DIR.HED");
    QString comp = src + QStringLiteral("新規COMP.HED");
    QString link = obj + QStringLiteral("新規LINK.HED");

    // Only the folders and DIR.HED are made here; the compiler and linker headers are left absent
    // so each test decides whether they exist.
    void SetUp() override
    {
        QDir().mkpath(src);
        QDir().mkpath(obj);
        writeDirHed(hed, comp, link);
    }
    // Writes a code page 932 DIR.HED with a #CANT block whose first line is the compiler header
    // path and a #NL block whose first line is the linker header path; the tests check the dialog
    // takes its two header paths from exactly these lines.
    static void writeDirHed(const QString &path, const QString &compiler, const QString &linker)
    {
        testenv::writeFile(path, cp932::encode("\r\n#NAME\r\nx\r\n\r\n\r\n#CANT\r\n" + compiler
                                               + "\r\n/s/\r\n/o/\r\nAUTO,END\r\n\r\n\r\n#NL\r\n"
                                               + linker + "\r\n/o/\r\n/g/01_SA.ALD\r\nAUTO,END\r\n\r\n"));
    }
    // Creates empty files in the source folder; only their names matter to the lists.
    void sources(const QStringList &names)
    {
        for (const QString &name : names)
            testenv::writeFile(src + name, "");
    }
    // HedFileName must be set before show(), because showing is what reads DIR.HED and fills both
    // lists; the same dialog object is reopened several times within one test.
    void open()
    {
        dialog.HedFileName = hed;
        dialog.show();
    }
    // A row of -1 clears the current row, which the table-driven test uses for "nothing selected".
    void select(QListWidget *list, int row)
    {
        list->setCurrentRow(row);
    }
    // ListBox1 holds the in-use entries and ListBox2 the unused source files.
    QStringList inUse() const { return entriesOf(dialog.ListBox1); }
    QStringList unused() const { return entriesOf(dialog.ListBox2); }
};

TEST_F(HedsourceTest, LooksAsTheFormIsDrawn)
{
    EXPECT_EQ(dialog.objectName(), "VeskHeaderSource1");
    EXPECT_EQ(dialog.windowTitle(), "ソースリスト");
    EXPECT_EQ(dialog.size(), QSize(376, 289));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.Label1->text(), "使用中");
    EXPECT_EQ(dialog.Label2->text(), "未使用");
    // The in-use list sits left of the unused one, matching the arrows on the add and remove
    // buttons.
    EXPECT_LT(dialog.ListBox1->x(), dialog.ListBox2->x());
    const std::pair<QPushButton *, const char *> captions[] = {
        {dialog.Button1, "←空行"}, {dialog.Button2, "←追加"}, {dialog.Button3, "削除→"},
        {dialog.Button4, "↑"},     {dialog.Button5, "↓"},     {dialog.Button6, "OK"},
        {dialog.Button7, "Cancel"},
    };
    for (const auto &[button, caption] : captions)
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
    // Only direct children are checked, since a nested widget's geometry is relative to its own
    // parent rather than to the dialog.
    for (QWidget *child : dialog.findChildren<QWidget *>())
        if (child->parentWidget() == &dialog) {
            EXPECT_TRUE(dialog.rect().contains(child->geometry()))
                << child->metaObject()->className();
        }
}

TEST_F(HedsourceTest, ListsAndHeadersFollowTheCompilerHeader)
{
    // The first line is a mark, not an entry; the blank line becomes an empty entry, "; remark" is
    // cut off and "other text" is dropped.
    testenv::writeFile(comp, "#SYSTEM35\r\na.adv\r\n\r\nB.ADV ; remark\r\nother text\r\n");
    sources({"a.adv", "B.ADV", "c.adv", "D.Adv", ".hidden.adv", "notes.txt", "表.adv"});
    QDir().mkpath(src + "folder.adv");
    open();

    EXPECT_EQ(dialog.CompilerHeaderPath, comp);
    EXPECT_EQ(dialog.LinkerHeaderPath, link);
    EXPECT_EQ(inUse(), QStringList({"a.adv", "", "B.ADV"}));
    // Only regular .adv files in any case that no entry names are offered: the hidden file, the
    // text file and the folder are left out, and the rest come in case-insensitive order.
    EXPECT_EQ(unused(), QStringList({"c.adv", "D.Adv", "表.adv"}));
    // Opening valid headers reports nothing.
    EXPECT_TRUE(seam->calls().empty());

    dialog.Button6->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QByteArray compiler = testenv::readFile(comp);
    const QByteArray linker = testenv::readFile(link);
    // Saving drops the remark and the unrecognised line; the linker header gets "1,<name>.sco" per
    // entry and a bare line per empty entry, e.g. "B.ADV ; remark" becomes "B.ADV" and "1,B.sco".
    EXPECT_EQ(compiler, "#SYSTEM35\r\na.adv\r\n\r\nB.ADV\r\n");
    EXPECT_EQ(linker, "1,a.sco\r\n\r\n1,B.sco\r\n");

    // Opening again and confirming unchanged writes the same bytes.
    open();
    dialog.Button6->click();
    EXPECT_EQ(testenv::readFile(comp), compiler);
    EXPECT_EQ(testenv::readFile(link), linker);
}

// Worked path: unused starts as "b.adv", "表 1.adv"; each add of unused row 0 with nothing in use
// selected appends, giving "b.adv", "表 1.adv"; then an empty line is inserted before in-use row 0
// and another appended by hand.
TEST_F(HedsourceTest, TheSameBytesAfterEditingWithEmptyEntriesAtTheEnds)
{
    testenv::writeFile(comp, "#SYSTEM35\r\n");
    sources({"表 1.adv", "b.adv"});
    open();
    select(dialog.ListBox2, 0);
    dialog.Button2->click();
    select(dialog.ListBox2, 0);
    dialog.Button2->click();
    select(dialog.ListBox1, 0);
    dialog.Button1->click(); // empty first entry
    dialog.ListBox1->addItem(QString()); // and an empty last one, as "←空行" makes them
    dialog.Button6->click();
    const QByteArray compiler = testenv::readFile(comp);
    const QByteArray linker = testenv::readFile(link);
    // The empty entries at both ends become bare CRLF lines in both headers.
    EXPECT_EQ(compiler, cp932::encode("#SYSTEM35\r\n\r\nb.adv\r\n表 1.adv\r\n\r\n"));
    EXPECT_EQ(linker, cp932::encode("\r\n1,b.sco\r\n1,表 1.sco\r\n\r\n"));

    open();
    // Reopening must read the trailing blank line back as an entry, or each save would shorten the
    // header.
    EXPECT_EQ(inUse(), QStringList({"", "b.adv", "表 1.adv", ""}));
    dialog.Button6->click();
    EXPECT_EQ(testenv::readFile(comp), compiler);
    EXPECT_EQ(testenv::readFile(link), linker);
}

TEST_F(HedsourceTest, UnusedAreTheFilesNoEntryNamesWithoutRegardToCase)
{
    // "A.ADV" names the file a.adv, so that file is not offered as unused.
    testenv::writeFile(comp, "#SYSTEM35\r\nA.ADV\r\n");
    sources({"c.adv", "a.adv", "b.adv"});
    open();
    EXPECT_EQ(inUse(), QStringList({"A.ADV"}));
    EXPECT_EQ(unused(), QStringList({"b.adv", "c.adv"}));
}

TEST_F(HedsourceTest, ButtonsMoveEntriesAsTheirSelectionsSay)
{
    // Every case starts from this header and these four sources; Cancel between cases writes
    // nothing, so each reopen reads the same lists.
    testenv::writeFile(comp, "#SYSTEM35\r\na.adv\r\n\r\nb.adv\r\n");
    sources({"a.adv", "b.adv", "x.adv", "y.adv"});

    const struct
    {
        const char *name;
        int inUseRow, unusedRow;
        // A pointer to member lets each case name its button while the click goes to the one
        // dialog the loop reopens.
        QPushButton *TVeskHeaderSource1::*button;
        QStringList inUse, unused;
        int selectedAfter; // in-use row selected afterwards
    } cases[] = {
        {"add without selection appends", -1, 0, &TVeskHeaderSource1::Button2,
         {"a.adv", "", "b.adv", "x.adv"}, {"y.adv"}, -1},
        {"add before the first entry", 0, 1, &TVeskHeaderSource1::Button2,
         {"y.adv", "a.adv", "", "b.adv"}, {"x.adv"}, 1},
        {"add with no unused selected", 0, -1, &TVeskHeaderSource1::Button2,
         {"a.adv", "", "b.adv"}, {"x.adv", "y.adv"}, 0},
        {"empty line before the selected", 2, -1, &TVeskHeaderSource1::Button1,
         {"a.adv", "", "", "b.adv"}, {"x.adv", "y.adv"}, 3},
        {"empty line needs a selection", -1, 0, &TVeskHeaderSource1::Button1,
         {"a.adv", "", "b.adv"}, {"x.adv", "y.adv"}, -1},
        {"remove to the end of unused", 0, -1, &TVeskHeaderSource1::Button3,
         {"", "b.adv"}, {"x.adv", "y.adv", "a.adv"}, -1},
        {"remove an empty entry", 1, -1, &TVeskHeaderSource1::Button3,
         {"a.adv", "b.adv"}, {"x.adv", "y.adv"}, -1},
        {"up; the selection stays on the row", 2, -1, &TVeskHeaderSource1::Button4,
         {"a.adv", "b.adv", ""}, {"x.adv", "y.adv"}, 2},
        {"up on the first does nothing", 0, -1, &TVeskHeaderSource1::Button4,
         {"a.adv", "", "b.adv"}, {"x.adv", "y.adv"}, 0},
        {"down; the selection stays on the row", 0, -1, &TVeskHeaderSource1::Button5,
         {"", "a.adv", "b.adv"}, {"x.adv", "y.adv"}, 0},
        {"down on the last does nothing", 2, -1, &TVeskHeaderSource1::Button5,
         {"a.adv", "", "b.adv"}, {"x.adv", "y.adv"}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Asserted so that a case which changed the starting lists stops the loop instead of
        // making every later case fail for the wrong reason.
        ASSERT_EQ(inUse(), QStringList({"a.adv", "", "b.adv"}));
        select(dialog.ListBox1, c.inUseRow);
        select(dialog.ListBox2, c.unusedRow);
        (dialog.*c.button)->click();
        EXPECT_EQ(inUse(), c.inUse);
        EXPECT_EQ(unused(), c.unused);
        const QListWidgetItem *current = dialog.ListBox1->currentItem();
        // A row counts as selected only when the current item is also selected, since a list can
        // have a current row that is not selected.
        EXPECT_EQ(current && current->isSelected() ? dialog.ListBox1->currentRow() : -1,
                  c.selectedAfter);
        dialog.Button7->click();
        EXPECT_FALSE(dialog.isVisible());
    }
    // Cancel wrote nothing.
    EXPECT_EQ(testenv::readFile(comp), "#SYSTEM35\r\na.adv\r\n\r\nb.adv\r\n");
    // OK was never clicked, so the linker header was never created.
    EXPECT_FALSE(QFile::exists(link));
}

TEST_F(HedsourceTest, AMissingCompilerHeaderIsReportedAndOkCreatesBothHeaders)
{
    sources({"a.adv"});
    testenv::writeFile(link, "1,old.sco\r\n");
    open();
    // Opening without the compiler header gives one error naming its path, leaves the dialog open
    // and offers nothing, even though a.adv exists.
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    EXPECT_TRUE(seam->messages()[0].text.contains(comp));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ListBox1->count(), 0);
    EXPECT_EQ(dialog.ListBox2->count(), 0);

    dialog.Button6->click();
    // OK then writes a compiler header holding only the mark and empties the old linker header.
    EXPECT_EQ(testenv::readFile(comp), "#SYSTEM35\r\n");
    EXPECT_EQ(testenv::readFile(link), "");

    // Clearing first means only the second open's messages are counted; with the header now
    // present there are none and a.adv is offered.
    seam->clear();
    open();
    EXPECT_TRUE(seam->messages().empty());
    EXPECT_EQ(unused(), QStringList({"a.adv"}));
}

TEST_F(HedsourceTest, ACompilerHeaderThatCannotBeWrittenLeavesTheLinkerHeaderAlone)
{
    // A folder at the header's path makes writing it fail.
    QDir().mkpath(comp); // a folder where the compiler header should be
    testenv::writeFile(link, "1,old.sco\r\n");
    open();
    // Drops whatever reading a folder as the header reported on open, so only the save's messages
    // are counted.
    seam->clear();
    dialog.Button6->click();

    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    EXPECT_TRUE(seam->messages()[0].text.contains(comp));
    // The dialog still closes, and the linker header keeps its old bytes because the failed
    // compiler header stops the save before it.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(testenv::readFile(link), "1,old.sco\r\n");
}

TEST_F(HedsourceTest, AMissingSourceFolderIsReported)
{
    comp = project + QStringLiteral("/なし/COMP.HED");
    writeDirHed(hed, comp, link);
    open();
    ASSERT_EQ(seam->messages().size(), 1u);
    // The message names the missing source folder with its trailing slash, and neither list is
    // filled.
    EXPECT_TRUE(seam->messages()[0].text.contains(project + QStringLiteral("/なし/")));
    EXPECT_EQ(dialog.ListBox1->count() + dialog.ListBox2->count(), 0);
}

TEST_F(HedsourceTest, DirHedWithoutBlocksKeepsThePathsItGaveBefore)
{
    testenv::writeFile(comp, "#SYSTEM35\r\na.adv\r\n");
    open();
    // In Qt, show() on an already visible widget does nothing, so hiding first makes the next open
    // read DIR.HED again.
    dialog.hide();
    testenv::writeFile(hed, "#NAME\r\nonly a name\r\n");
    open();
    EXPECT_EQ(dialog.CompilerHeaderPath, comp);
    EXPECT_EQ(dialog.LinkerHeaderPath, link);
    EXPECT_EQ(inUse(), QStringList({"a.adv"}));
}

// Header paths read from one project's DIR.HED are never written from
// another's, nor when DIR.HED is gone: that would empty the first project's
// source list.
TEST_F(HedsourceTest, NoHeaderOfAnEarlierProjectIsOverwritten)
{
    testenv::writeFile(comp, "#SYSTEM35\r\na.adv\r\n");
    testenv::writeFile(link, "1,a.sco\r\n");
    open();
    dialog.hide();

    const QString other = testenv::freshFolder("other") + "/DIR.HED";
    testenv::writeFile(other, "#NAME\r\nno header blocks\r\n");
    const QString missing = project + "/missing/DIR.HED";
    // Both paths are opened on the dialog that has just read this project's header paths.
    for (const QString &path : {other, missing}) {
        SCOPED_TRACE(path.toStdString());
        seam->clear();
        dialog.HedFileName = path;
        dialog.show();
        EXPECT_EQ(dialog.ListBox1->count(), 0);
        dialog.Button6->click();
        EXPECT_FALSE(dialog.isVisible());
        // Asserted because back() on an empty list would be undefined.
        ASSERT_FALSE(seam->messages().empty());
        EXPECT_EQ(seam->messages().back().icon, ui::Icon::Error);
        EXPECT_EQ(testenv::readFile(comp), "#SYSTEM35\r\na.adv\r\n");
        EXPECT_EQ(testenv::readFile(link), "1,a.sco\r\n");
    }
}

TEST_F(HedsourceTest, WithoutDirHedTheSourcesOfTheFolderListedLastAreOffered)
{
    const QString previous = QDir::currentPath();
    // fresh is built while the working folder is src and shown after it is restored, so the files
    // it offers can only come from the folder current at construction.
    QDir::setCurrent(src);
    sources({"b.adv", "A.adv"});
    TVeskHeaderSource1 fresh;
    QDir::setCurrent(previous);

    fresh.HedFileName = project + "/none/DIR.HED";
    fresh.show();
    EXPECT_EQ(fresh.ListBox1->count(), 0);
    // A missing DIR.HED here gives no message; the files come in case-insensitive order.
    EXPECT_EQ(entriesOf(fresh.ListBox2), QStringList({"A.adv", "b.adv"}));
    EXPECT_TRUE(seam->messages().empty());
}

TEST(SourceListRules, ObjectsTakeTheScoExtension)
{
    // The last extension becomes .sco and one is added where there is none: "x.y.adv" gives
    // "x.y.sco", "noext" gives "noext.sco"; an empty entry stays empty.
    EXPECT_EQ(sourcelist::objectsOf({"a.adv", "", "B.ADV", "noext", "x.y.adv", "表.adv"}),
              QStringList({"a.sco", "", "B.sco", "noext.sco", "x.y.sco", "表.sco"}));
    // The mark is dropped in any case, and an entry is cut after its first ".adv" in any case:
    // "x.ADVENTURE" gives "x.ADV", "a.adv.adv" gives "a.adv", and leading spaces stay.
    EXPECT_EQ(sourcelist::entriesOf({"#SYSTEM35", "#system35", "x.ADVENTURE", "  .adv", "a.adv.adv"}),
              QStringList({"x.ADV", "  .adv", "a.adv"}));
}

} // namespace
