// The DIR.HED editor, driven as a user drives it: shown, fields typed,
// buttons pressed, dialogs answered through the scripted seam.
#include "Hedlist.h"

#include "Codec.h"
#include "ScriptedSeam.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <array>

namespace {

// Expected file contents are built with the same cp932 encoder, so comparisons are byte for byte.
QByteArray sjis(const QString &text)
{
    return cp932::encode(text);
}

class HedlistTest : public testing::Test
{
protected:
    // Declared before the dialog, so the seam exists while the dialog is built and is destroyed
    // after it; it records each prompt and answers with the scripted choice.
    ScopedScriptedSeam seam;
    TVeskHeaderList1 dialog;
    // The folder name holds a space and non-ASCII characters, so every path in these tests carries
    // both.
    QString folder = testenv::freshFolder(QStringLiteral("ヘッダ 編集"));
    QString hed = folder + QStringLiteral("/DIR.HED");

    // Field order matches the file's seven values: the name, then the compiler's header, input and
    // output, then the linker's header, input and output.
    std::array<QLineEdit *, 7> fields() const
    {
        return {dialog.Edit1, dialog.Edit2, dialog.Edit3, dialog.Edit4,
                dialog.Edit5, dialog.Edit6, dialog.Edit7};
    }
    QStringList texts() const
    {
        QStringList out;
        for (QLineEdit *field : fields())
            out << field->text();
        return out;
    }
    void setTexts(const QStringList &values)
    {
        // Expects at least seven values; a shorter list would index past its end.
        for (int i = 0; i < 7; ++i)
            fields()[i]->setText(values[i]);
    }
    // HedFileName must be set before show, because showing the dialog is what loads the file.
    void open()
    {
        dialog.HedFileName = hed;
        dialog.show();
    }
};

// These values fill every field before a load, so a field that the file does not touch keeps a
// value the test can recognise.
const QStringList kPrevious{"前の名前", "/old/COMP.HED", "/old/src/", "/old/obj/",
                            "/old/LINK.HED", "/old/obj/", "/old/01_SA.ALD"};

TEST_F(HedlistTest, LooksAsTheFormIsDrawn)
{
    EXPECT_EQ(dialog.objectName(), "VeskHeaderList1");
    EXPECT_EQ(dialog.windowTitle(), "DIR.HED編集");
    EXPECT_EQ(dialog.size(), QSize(345, 260));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.GroupBox1->title(), "ｺﾝﾊﾟｲﾗ");
    EXPECT_EQ(dialog.GroupBox2->title(), "ﾘﾝｶ");

    // Each row pairs a label's caption with its edit's tool tip; the name field's tip is empty.
    const struct
    {
        QLabel *label;
        const char *caption;
        QLineEdit *edit;
        const char *hint;
    } rows[] = {
        {dialog.Label1, "名前", dialog.Edit1, ""},
        {dialog.Label2, "ﾍｯﾀﾞ", dialog.Edit2, "コンパイラヘッダファイルを指定します。（主にソースフォルダにある）"},
        {dialog.Label3, "入力元", dialog.Edit3, "ソースフォルダのパス"},
        {dialog.Label4, "出力先", dialog.Edit4, "コンパイルしたオブジェクトファイルのパス"},
        {dialog.Label5, "ヘッダ", dialog.Edit5, "オブジェクトをリンクするヘッダファイル（主にオブジェクトフォルダにある）"},
        {dialog.Label6, "入力元", dialog.Edit6, "オブジェクトファイルのあるフォルダ"},
        {dialog.Label7, "出力先", dialog.Edit7, "最終出力先（ALDを作成するフォルダ）"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.label->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(row.edit->toolTip(), QString::fromUtf8(row.hint));
    }
    for (QPushButton *b : {dialog.Button3, dialog.Button4, dialog.Button5, dialog.Button6,
                           dialog.Button7, dialog.Button8})
        EXPECT_EQ(b->text(), "...");
    EXPECT_EQ(dialog.Button9->text(), "新規ﾍｯﾀﾞ作成");
    EXPECT_EQ(dialog.Button1->text(), "OK");
    EXPECT_EQ(dialog.Button2->text(), "Cancel");

    // Every control lies inside the client area.
    for (QWidget *child : dialog.findChildren<QWidget *>())
        if (child->parentWidget() == &dialog) {
            // Only widgets whose parent is the dialog itself are checked; the class name
            // identifies any widget that sticks out.
            EXPECT_TRUE(dialog.rect().contains(child->geometry()))
                << child->metaObject()->className();
        }
}

TEST_F(HedlistTest, LoadingReplacesOnlyTheFieldsOfTheBlocksTheFileHolds)
{
    // The first case is exactly the layout that OK writes, including blank lines and AUTO,END
    // lines, which loading skips.
    const struct
    {
        const char *file;
        QStringList expected;
    } cases[] = {
        {"\r\n#NAME\r\nゲーム 1\r\n\r\n\r\n#CANT\r\n/p/COMP.HED\r\n/p/src/\r\n/p/obj/\r\nAUTO,END\r\n"
         "\r\n\r\n#NL\r\n/p/LINK.HED\r\n/p/obj/\r\n/p/01_SA.ALD\r\nAUTO,END\r\n\r\n",
         {"ゲーム 1", "/p/COMP.HED", "/p/src/", "/p/obj/", "/p/LINK.HED", "/p/obj/", "/p/01_SA.ALD"}},
        // "#CANT" as the last line: its three fields read as empty.
        {"#NAME\r\nx\r\n#CANT",
         {"x", "", "", "", kPrevious[4], kPrevious[5], kPrevious[6]}},
        // Two "#NL" blocks: the later one wins.
        {"#NL\r\nA\r\nB\r\nC\r\n#NL\r\nD\r\nE\r\nF\r\n",
         {kPrevious[0], kPrevious[1], kPrevious[2], kPrevious[3], "D", "E", "F"}},
        // Keywords count only as written: lower case or a trailing blank is not one.
        {"#name\r\nx\r\n#NAME \r\ny\r\n#cant\r\n1\r\n2\r\n3\r\n",
         kPrevious},
        // Lone LF and lone CR end lines too.
        {"#NAME\nLF\r#NL\ra\nb\r\nc",
         {"LF", kPrevious[1], kPrevious[2], kPrevious[3], "a", "b", "c"}},
    };
    // Each case resets the fields to kPrevious before showing the dialog and hides it afterwards,
    // so the next show loads the file again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        testenv::writeFile(hed, sjis(QString::fromUtf8(c.file)));
        setTexts(kPrevious);
        open();
        EXPECT_EQ(texts(), c.expected);
        dialog.hide();
    }
    // No load raises a prompt or message, not even one from a truncated or malformed file.
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(HedlistTest, OkWritesTheEighteenLinesThatLoadBackTheSame)
{
    // The old content is replaced whole by the written layout.
    testenv::writeFile(hed, "old");
    open();
    const QStringList values{"表 ゲーム", "/p q/表/新規COMP.HED", "/p q/表/", "/p q/obj/",
                             "/p q/obj/新規LINK.HED", "/p q/obj/", "/p q/01_SA.ALD"};
    setTexts(values);
    dialog.Button1->click();

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The layout has 18 CRLFs: 2 before the name, 4 after it, one after each of the next two
    // values, 5 from the third compiler value to the linker header, one after each of the next
    // two, and 3 at the end.
    EXPECT_EQ(testenv::readFile(hed),
              sjis("\r\n#NAME\r\n" + values[0] + "\r\n\r\n\r\n#CANT\r\n" + values[1] + "\r\n"
                   + values[2] + "\r\n" + values[3] + "\r\nAUTO,END\r\n\r\n\r\n#NL\r\n" + values[4]
                   + "\r\n" + values[5] + "\r\n" + values[6] + "\r\nAUTO,END\r\n\r\n"));

    // Resetting the fields before reopening proves that the reloaded file supplies the values, not
    // fields left over from before.
    setTexts(kPrevious);
    open();
    EXPECT_EQ(texts(), values);
    EXPECT_TRUE(seam->messages().empty());
}

TEST_F(HedlistTest, OkWarnsAtTheFirstEmptyFieldAndWritesNothing)
{
    const char *const warnings[] = {"名前がありません",
                                    "コンパイラヘッダ名がありません",
                                    "コンパイル入力元フォルダ名がありません",
                                    "コンパイル出力先フォルダ名がありません",
                                    "リンカヘッダファイル名がありません",
                                    "リンカ入力フォルダ名がありません",
                                    "リンカ出力ファイル名がありません"};
    testenv::writeFile(hed, "untouched");
    // Each pass empties one field, checks that field's own warning, and checks that the file still
    // holds its old bytes.
    for (int empty = 0; empty < 7; ++empty) {
        SCOPED_TRACE(empty);
        seam->clear();
        dialog.HedFileName = hed;
        dialog.show();
        setTexts(kPrevious);
        fields()[empty]->clear();
        // When an earlier field is empty, the last field is emptied too; only the first empty
        // field is named. When the last field is the one under test, it is the only empty field.
        if (empty < 6)
            fields()[6]->clear(); // a later empty field is not reported
        dialog.Button1->click();

        ASSERT_EQ(seam->messages().size(), 1u);
        EXPECT_EQ(seam->messages()[0].caption, "警告");
        EXPECT_EQ(seam->messages()[0].text, QString::fromUtf8(warnings[empty]));
        // After the warning the dialog is hidden even though nothing was saved.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(testenv::readFile(hed), "untouched");
    }
    // A blank is content.
    seam->clear();
    dialog.show();
    setTexts(kPrevious);
    // A single space counts as filled, so OK raises no warning and rewrites the file.
    dialog.Edit4->setText(" ");
    dialog.Button1->click();
    EXPECT_TRUE(seam->messages().empty());
    EXPECT_NE(testenv::readFile(hed), "untouched");
}

TEST_F(HedlistTest, CancelWritesNothing)
{
    // Cancel gives a Rejected result and leaves the file byte for byte as it was.
    testenv::writeFile(hed, "#NAME\r\nx\r\n");
    open();
    dialog.Edit1->setText("changed");
    dialog.Button2->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(testenv::readFile(hed), "#NAME\r\nx\r\n");
}

TEST_F(HedlistTest, AnUnreadableFileIsReportedAndALaterOkCreatesIt)
{
    // This file does not exist, so loading it fails. One error message names the path, the dialog
    // stays shown, and the fields keep kPrevious.
    hed = folder + QStringLiteral("/新規 DIR.HED");
    setTexts(kPrevious);
    open();

    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    EXPECT_TRUE(seam->messages()[0].text.contains(hed));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(texts(), kPrevious);

    // OK then creates the missing file with the same 18-line layout.
    dialog.Button1->click();
    const QByteArray written = testenv::readFile(hed);
    EXPECT_EQ(written.count("\r\n"), 18);
    EXPECT_TRUE(written.endsWith("AUTO,END\r\n\r\n"));
}

TEST_F(HedlistTest, AFileThatCannotBeWrittenIsReportedAndTheDialogCloses)
{
    // The parent folder does not exist, so the write fails. The error names the path, the dialog
    // closes anyway, and no file appears.
    hed = folder + QStringLiteral("/なし/DIR.HED");
    open();
    setTexts(kPrevious);
    seam->clear();
    dialog.Button1->click();

    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    EXPECT_TRUE(seam->messages()[0].text.contains(hed));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(QFile::exists(hed));
}

TEST_F(HedlistTest, TheFileIsLoadedEachTimeTheDialogOpensButNotWhenItsPromptCloses)
{
    testenv::writeFile(hed, "#CANT\r\n/a/C.HED\r\n/a/src/\r\n/a/obj/\r\n#NL\r\n/a/L.HED\r\n/a/obj/\r\n/a/X.ALD\r\n");
    open();
    EXPECT_EQ(dialog.Edit3->text(), "/a/src/");

    // Typed but not yet confirmed: the new names are built from what is typed.
    dialog.Edit3->setText("/typed/src/");
    // Answer for the name prompt that Button9 raises.
    seam->choose(QStringLiteral("新規"));
    dialog.Button9->click();
    EXPECT_EQ(dialog.Edit3->text(), "/typed/src/");
    // The compiler header is built from Edit3's current text, "/typed/src/", then the typed name,
    // then "COMP.HED".
    EXPECT_EQ(dialog.Edit2->text(), "/typed/src/新規COMP.HED");
    // The dialog becoming active again once the prompt and the notice closed.
    QEvent activate(QEvent::WindowActivate);
    // Activating the window again must not reload the file, or the typed folder would fall back to
    // "/a/src/".
    QApplication::sendEvent(&dialog, &activate);
    EXPECT_EQ(dialog.Edit3->text(), "/typed/src/");
    dialog.hide();

    // Only a fresh show reloads the file, which now holds different values.
    testenv::writeFile(hed, "#CANT\r\n/b/C.HED\r\n/b/src/\r\n/b/obj/\r\n");
    dialog.show();
    EXPECT_EQ(dialog.Edit3->text(), "/b/src/");
}

TEST_F(HedlistTest, FolderButtonsAskByTagAndEndTheFolderInOneSeparator)
{
    // The chooser opens at the field's folder; where the field names none,
    // at the desktop, or the home folder when there is no desktop.
    const QString existing = testenv::freshFolder(QStringLiteral("ソース 表"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Mirrors the start rule for a field that names no existing folder.
    const QString fallback = QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
    const struct
    {
        QPushButton *button;
        const char *title;
        QLineEdit *field;
    } buttons[] = {
        {dialog.Button4, "ソースファイルがあるフォルダ", dialog.Edit3},
        {dialog.Button5, "コンパイルされたオブジェクト保存するフォルダ", dialog.Edit4},
        {dialog.Button7, "リンクするオブジェクトがあるフォルダ", dialog.Edit6},
    };
    // Rows: "kept" is no folder, so the chooser starts at the fallback, and "/" stays "/" without
    // a second separator. An existing folder with a separator starts there, and a choice without
    // one gets one added. Cancelling keeps the field as it was, whether empty or a folder without
    // a trailing separator.
    const struct
    {
        QString field;
        QString start;
        std::optional<QString> chosen;
        QString expected;
    } answers[] = {
        {QStringLiteral("kept"), fallback, QStringLiteral("/"), QStringLiteral("/")},
        {existing + u'/', existing + u'/', QStringLiteral("/work/ソース 1"), QStringLiteral("/work/ソース 1/")},
        {QString(), fallback, std::nullopt, QString()},
        {existing, existing, std::nullopt, existing},
    };
    for (const auto &b : buttons) {
        for (const auto &a : answers) {
            SCOPED_TRACE(b.title);
            seam->clear();
            b.field->setText(a.field);
            seam->choose(a.chosen);
            b.button->click();
            ASSERT_EQ(seam->calls().size(), 1u);
            EXPECT_EQ(seam->calls()[0].kind, "chooseFolder");
            EXPECT_EQ(seam->calls()[0].caption, QString::fromUtf8(b.title));
            // extra carries the folder the chooser opens at.
            EXPECT_EQ(seam->calls()[0].extra, a.start);
            EXPECT_EQ(b.field->text(), a.expected);
        }
    }
}

TEST_F(HedlistTest, HeaderButtonsPickAFileAndClearItsReadOnlyMark)
{
    const struct
    {
        QPushButton *button;
        QLineEdit *field;
    } buttons[] = {{dialog.Button3, dialog.Edit2}, {dialog.Button6, dialog.Edit5}};
    for (const auto &b : buttons) {
        const QString file = folder + QStringLiteral("/表 COMP.HED");
        testenv::writeFile(file, "#SYSTEM35\r\n");
        // The chosen header is made read-only for others and for the owner; picking it must give
        // the owner write permission back.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
        seam->clear();
        b.field->setText("/start/START.HED");
        seam->choose(file);
        b.button->click();

        ASSERT_EQ(seam->calls().size(), 1u);
        EXPECT_EQ(seam->calls()[0].kind, "openFile");
        EXPECT_EQ(seam->calls()[0].caption, "ﾍｯﾀﾞﾌｧｲﾙを選択してください。");
        EXPECT_EQ(seam->calls()[0].text, "ﾍｯﾀﾞﾌｧｲﾙ(*.HED)");
        // extra begins with the field's current path and a '|'; the rest is not checked.
        EXPECT_TRUE(seam->calls()[0].extra.startsWith("/start/START.HED|"));
        // The file need not exist, so a new header name can be picked.
        EXPECT_FALSE(seam->calls()[0].mustExist);
        EXPECT_EQ(b.field->text(), file);
        EXPECT_TRUE(QFile::permissions(file) & QFile::WriteOwner);

        // Cancelling the picker leaves the chosen path in the field.
        seam->choose(std::nullopt);
        b.button->click();
        EXPECT_EQ(b.field->text(), file);
    }
}

TEST_F(HedlistTest, ArchiveButtonAppliesTheScenarioArchiveNameRule)
{
    // A name without an _SA suffix gets one, and its extension becomes .ALD, even from .DAT. A
    // name that already has the suffix, in any letter case, is kept exactly as chosen.
    const struct
    {
        const char *chosen;
        const char *expected;
    } cases[] = {
        {"/GAME/01.ALD", "/GAME/01_SA.ALD"},
        {"/GAME/01_sa.ald", "/GAME/01_sa.ald"},
        {"/GAME/01_Sa.ALD", "/GAME/01_Sa.ALD"},
        {"/GAME/01.DAT", "/GAME/01_SA.ALD"},
        {"/ゲーム 表/表.ALD", "/ゲーム 表/表_SA.ALD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        seam->clear();
        dialog.Edit7->setText("/before/X_SA.ALD");
        seam->choose(QString::fromUtf8(c.chosen));
        dialog.Button8->click();
        ASSERT_EQ(seam->calls().size(), 1u);
        EXPECT_EQ(seam->calls()[0].kind, "saveFile");
        EXPECT_EQ(seam->calls()[0].caption, "名前を付けて保存");
        EXPECT_EQ(seam->calls()[0].text, "ｼﾅﾘｵALDﾌｧｲﾙ(??_SA.ALD) (*.ALD)");
        // Nothing is written on picking: an existing archive is not questioned.
        EXPECT_FALSE(seam->calls()[0].confirmOverwrite);
        // extra is the field's current text and the default extension, joined by '|'.
        EXPECT_EQ(seam->calls()[0].extra, "/before/X_SA.ALD|ALD");
        EXPECT_EQ(dialog.Edit7->text(), QString::fromUtf8(c.expected));
    }
    // After a cancel the field keeps the last case's result.
    seam->choose(std::nullopt);
    dialog.Button8->click();
    EXPECT_EQ(dialog.Edit7->text(), "/ゲーム 表/表_SA.ALD");
}

TEST_F(HedlistTest, NewHeaderNamesComeFromBothInputFolders)
{
    // Each new name is the input folder plus the typed name without its last extension plus
    // COMP.HED or LINK.HED; the compiler name uses Edit3 and the linker name uses Edit6. For
    // example, "a.b.hed" loses only ".hed".
    const struct
    {
        std::optional<QString> typed;
        QString compiler, linker;
    } cases[] = {
        {QStringLiteral("新規.HED"), "/src 1/新規COMP.HED", "/obj 表/新規LINK.HED"},
        {QStringLiteral("新規"), "/src 1/新規COMP.HED", "/obj 表/新規LINK.HED"},
        {QStringLiteral("a.b.hed"), "/src 1/a.bCOMP.HED", "/obj 表/a.bLINK.HED"},
        // A double-byte character before a short extension goes whole.
        {QStringLiteral("新規.h"), "/src 1/新COMP.HED", "/obj 表/新LINK.HED"},
    };
    for (const auto &c : cases) {
        // Every case has a value, so dereferencing the optional is valid here.
        SCOPED_TRACE(c.typed->toStdString());
        seam->clear();
        dialog.Edit3->setText("/src 1/");
        dialog.Edit6->setText("/obj 表/");
        seam->choose(c.typed);
        dialog.Button9->click();

        // Two calls: the name prompt, then the notice that the linker header changed as well.
        ASSERT_EQ(seam->calls().size(), 2u);
        EXPECT_EQ(seam->calls()[0].kind, "prompt");
        EXPECT_EQ(seam->calls()[0].caption, "新しく作るHEDﾌｧｲﾙ名を入力してください。");
        EXPECT_EQ(seam->calls()[0].text, "例:  新規.HED or 新規");
        // The prompt starts with no suggested text.
        EXPECT_EQ(seam->calls()[0].extra, "");
        EXPECT_EQ(seam->calls()[1].caption, "注意");
        EXPECT_EQ(seam->calls()[1].text, "ﾘﾝｶﾍｯﾀﾞまで変更されていますので、\n"
                                         "変更されるといけない場合再度設定してください。");
        EXPECT_EQ(dialog.Edit2->text(), c.compiler);
        EXPECT_EQ(dialog.Edit5->text(), c.linker);
    }
}

TEST_F(HedlistTest, NewHeaderNamesNeedBothFoldersAndAName)
{
    dialog.Edit2->setText("C");
    dialog.Edit5->setText("L");
    // If either input folder is empty, a warning comes at once and no name is asked for.
    for (QLineEdit *empty : {dialog.Edit3, dialog.Edit6}) {
        seam->clear();
        dialog.Edit3->setText("/s/");
        dialog.Edit6->setText("/o/");
        empty->clear();
        dialog.Button9->click();
        ASSERT_EQ(seam->calls().size(), 1u);
        EXPECT_EQ(seam->calls()[0].caption, "警告");
        EXPECT_EQ(seam->calls()[0].text, "ｺﾝﾊﾟｲﾙ & ﾘﾝｶの入力元を先に設定してください。");
    }
    // A cancelled prompt and an empty answer both stop after the prompt, with no notice and no
    // field changed.
    for (std::optional<QString> answer : {std::optional<QString>(), std::optional<QString>("")}) {
        seam->clear();
        dialog.Edit3->setText("/s/");
        seam->choose(answer);
        dialog.Button9->click();
        EXPECT_EQ(seam->calls().size(), 1u); // the prompt, no notice
    }
    EXPECT_EQ(dialog.Edit2->text(), "C");
    EXPECT_EQ(dialog.Edit5->text(), "L");
    // Nothing is created on disk by proposing names.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

} // namespace
