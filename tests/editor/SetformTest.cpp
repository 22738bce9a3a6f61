// The settings dialog, driven as a user drives it: kits registered in a real
// registry store file, Vesk.ini in a temporary working folder, the .adv
// association written to the private XDG folders, dialogs answered through
// the scripted seam.
#include "Setform.h"

#include "Codec.h"
#include "FileAssociation.h"
#include "FileAttributes.h"
#include "Hedlist.h"
#include "Hedsource.h"
#include "Mainform.h"
#include "Registry.h"
#include "ScriptedSeam.h"
#include "TestEnvironment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// Every registry store file that registerKits writes begins with this header line and a blank
// line.
const QString kHeader = QStringLiteral("REGEDIT4\r\n\r\n");
// The three kit keys, all under HKEY_CURRENT_USER. The System35 key name is not plain ASCII.
const QString kSys35 = QStringLiteral("[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys35開発]\r\n");
const QString kSys36 = QStringLiteral("[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys36IDE]\r\n");
const QString kSys38 = QStringLiteral("[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys38IDE]\r\n");

// Builds one string value line; the text goes in without escaping. For example, value("Linker",
// "/k/link") gives "Linker"="/k/link" followed by CR LF.
QString value(const QString &name, const QString &text)
{
    return QStringLiteral("\"%1\"=\"%2\"\r\n").arg(name, text);
}

class SetformTest : public testing::Test
{
protected:
    // Answers the dialogs and file pickers that each test scripts, and records every call for the
    // checks.
    ScopedScriptedSeam seam;
    // Restored in TearDown, because SetUp moves the working folder into the fresh folder.
    QString previousFolder = QDir::currentPath();
    // The folder name holds a space and non-ASCII characters, so every path the tests use contains
    // both.
    QString folder = testenv::freshFolder(QStringLiteral("設定 表"));
    std::unique_ptr<TMainForm1> main;
    // Owned by main and fetched from it, so startEditor must refresh it whenever main is replaced.
    TSetForm1 *form = nullptr;

    // The kit's programs: comp, link and deco, plus a folder that is no file.
    QString comp = folder + QStringLiteral("/kit/comp");
    QString link = folder + QStringLiteral("/kit/link");
    QString deco = folder + QStringLiteral("/kit/deco");

    void SetUp() override
    {
        // kit/sub is the folder that is not a program; the three tools are written as small shell
        // scripts so that they exist as files.
        QDir().mkpath(folder + QStringLiteral("/kit/sub"));
        for (const QString &tool : {comp, link, deco})
            testenv::writeFile(tool, "#!/bin/sh\n");
        // Relative tool paths, as in the "kept as written" case, resolve against this working
        // folder.
        QDir::setCurrent(folder);
        startEditor();
    }
    void TearDown() override
    {
        // The forms are destroyed before the store file and the association are removed. Both live
        // outside the fresh folder, so each test must clear them itself.
        main.reset();
        QDir::setCurrent(previousFolder);
        QFile::remove(registry::storePath());
        association::removeAdvAssociation();
    }

    // A fresh run of the editor: new forms, nothing checked yet.
    void startEditor()
    {
        // The old forms are destroyed before the new ones are created.
        main.reset();
        main.reset(createForms());
        // The trailing slash is kept: the missing-folder test gives its path the same way.
        main->SettingsFolder = folder + QLatin1Char('/');
        form = main->SetForm1();
    }
    void registerKits(const QString &sections)
    {
        // The store lives outside the fresh folder, so its parent folder may not exist yet.
        QDir().mkpath(QFileInfo(registry::storePath()).path());
        // Passing an empty sections string leaves only the header, which is a store with no keys
        // at all.
        testenv::writeFile(registry::storePath(), (kHeader + sections).toUtf8());
    }
    void writeSettings(const QString &lines)
    {
        // Vesk.ini is written in code page 932, the same encoding settingsLines decodes.
        testenv::writeFile(folder + QStringLiteral("/Vesk.ini"), cp932::encode(lines));
    }
    QStringList settingsLines() const
    {
        const QString text = cp932::decode(testenv::readFile(folder + QStringLiteral("/Vesk.ini")));
        // Dropping empty pieces means a trailing CR LF adds no empty line to the count.
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QStringList toolPaths() const
    {
        return {main->CompilerPath, main->LinkerPath, main->DecoderPath};
    }
    void setToolPaths(const QStringList &paths)
    {
        // Expects at least three entries, in the same order toolPaths returns them.
        main->CompilerPath = paths[0];
        main->LinkerPath = paths[1];
        main->DecoderPath = paths[2];
    }
    // Compiler, linker, decoder: Button1, Button3, Button2.
    std::array<bool, 3> redCaptions() const
    {
        std::array<bool, 3> red{};
        const QPushButton *buttons[] = {form->Button1, form->Button3, form->Button2};
        for (int i = 0; i < 3; ++i)
            red[i] = buttons[i]->palette().color(QPalette::ButtonText) == QColor(Qt::red);
        return red;
    }
    std::array<bool, 3> enabledKits() const
    {
        return {form->RadioButton1->isEnabled(), form->RadioButton2->isEnabled(),
                form->RadioButton3->isEnabled()};
    }
    // Showing the form is what enables the kits and reads the registry and settings.
    void open() { form->show(); }
};

TEST_F(SetformTest, LooksAsTheFormIsDrawn)
{
    EXPECT_EQ(form->objectName(), "SetForm1");
    EXPECT_EQ(form->windowTitle(), "VESK設定");
    EXPECT_EQ(form->size(), QSize(369, 347));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());

    const std::pair<QString, QString> captions[] = {
        {form->GroupBox1->title(), "総合設定"},
        {form->CheckBox1->text(), "コマンド挿入時、常に改行を入れる"},
        {form->CheckBox2->text(), "シナリオファイルをVeskに関連付ける"},
        {form->CheckBox3->text(), "ツールバーをフラットにする"},
        {form->GroupBox2->title(), "使用開発環境"},
        {form->RadioButton1->text(), "System35開発環境"},
        {form->RadioButton2->text(), "System36開発環境"},
        {form->RadioButton3->text(), "System38開発環境"},
        {form->Memo1->toPlainText(),
         "注意！\n１つも選択できないときは開発キットの\nPath設定がされていません。\n"
         "それぞれの設定を行った後、再度設定し\nてください。"},
        {form->GroupBox3->title(), "設定"},
        {form->Label1->text(), "Dir.Hedファイル"},
        {form->Button4->text(), "..."},
        {form->Label2->text(), "PMSSファイル"},
        {form->Button5->text(), "..."},
        {form->BitBtn1->text(), "Dir.Hed編集"},
        {form->BitBtn2->text(), "ソースリスト編集"},
        {form->GroupBox4->title(), "設定フォルダ"},
        {form->Button1->text(), "ｺﾝﾊﾟｲﾗ"},
        {form->Button2->text(), "ﾃﾞｺｰﾀﾞｰ"},
        {form->Button3->text(), "ﾘﾝｶ"},
        {form->BitBtn3->text(), "OK"},
        {form->Label3->text(), "デバッグ用エンジン (空欄なら PATH から)"},
        {form->Button6->text(), "..."},
    };
    for (const auto &[shown, expected] : captions)
        EXPECT_EQ(shown, expected);
    EXPECT_TRUE(form->Memo1->isReadOnly());
    EXPECT_EQ(form->Memo1->palette().color(QPalette::Text), QColor(Qt::red));

    // Before the first showing nothing can be chosen or edited.
    EXPECT_EQ(enabledKits(), (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(form->BitBtn1->isEnabled());
    EXPECT_FALSE(form->BitBtn2->isEnabled());

    // Every widget placed directly on the form or in a group box must lie inside its parent. A
    // failure prints the widget's class and x position.
    for (QWidget *child : form->findChildren<QWidget *>())
        if (child->parentWidget() == form || qobject_cast<QGroupBox *>(child->parentWidget()))
            EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry()))
                << child->metaObject()->className() << " " << child->geometry().x();
}

TEST_F(SetformTest, ShowingEnablesTheKitsWhoseKeysAreRegistered)
{
    const struct
    {
        const char *name;
        QString store;
        std::array<bool, 3> enabled;
    } cases[] = {
        {"none", {}, {false, false, false}},
        {"only System36", kSys36 + value("Compiler", comp), {false, true, false}},
        {"System35 by its katakana key, and System38", kSys35 + kSys38, {true, false, true}},
        {"a subkey only", "[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys38IDE\\Tools]\r\n", {false, false, true}},
        {"under another root", "[HKEY_LOCAL_MACHINE\\Software\\AliceSoft\\Sys36IDE]\r\n", {false, false, false}},
        {"letter case aside", "[HKEY_CURRENT_USER\\SOFTWARE\\alicesoft\\SYS36ide]\r\n", {false, true, false}},
    };
    // The forms are hidden between cases. Each showing enables the radios anew from whichever keys
    // exist then, as the changing expectations show. Key names match regardless of letter case,
    // and a subkey alone is enough.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        registerKits(c.store);
        open();
        EXPECT_EQ(enabledKits(), c.enabled);
        form->hide();
    }
}

TEST_F(SetformTest, ChoosingAKitTakesItsToolsFromTheRegistry)
{
    const QStringList kOld{"/old/comp", "/old/link", "/old/deco"};
    const struct
    {
        const char *name;
        QString store;
        QRadioButton *TSetForm1::*radio;
        QStringList paths;
        std::array<bool, 3> red; // compiler, linker, decoder
    } cases[] = {
        {"System36 with all three", kSys36 + value("Compiler", comp) + value("Linker", link) + value("Run", deco),
         &TSetForm1::RadioButton2, {comp, link, deco}, {false, false, false}},
        {"System35 names its values in half-width katakana",
         kSys35 + value("ｺﾝﾊﾟｲﾗ", comp) + value("ﾘﾝｶ", link) + value("ﾃﾞｺｰﾀﾞ", deco),
         &TSetForm1::RadioButton1, {comp, link, deco}, {false, false, false}},
        {"a compiler file that is gone",
         kSys38 + value("Compiler", folder + "/kit/gone") + value("Linker", link) + value("Run", deco),
         &TSetForm1::RadioButton3, {"", link, deco}, {true, false, false}},
        {"only the linker value", kSys36 + value("Linker", link),
         &TSetForm1::RadioButton2, {"", link, ""}, {true, false, true}},
        {"a folder is no program", kSys36 + value("Compiler", folder + "/kit/sub") + value("Linker", link) + value("Run", deco),
         &TSetForm1::RadioButton2, {"", link, deco}, {true, false, false}},
        {"relative to the working folder, kept as written",
         kSys36 + value("Compiler", "kit/comp") + value("Linker", "./kit/link") + value("Run", deco),
         &TSetForm1::RadioButton2, {"kit/comp", "./kit/link", deco}, {false, false, false}},
        {"the System35 kit's English names are not its values",
         kSys35 + value("Compiler", comp) + value("Linker", link) + value("Run", deco),
         &TSetForm1::RadioButton1, {"", "", ""}, {true, true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New forms for each case make every showing a first showing, so no earlier case's read
        // carries over.
        startEditor();
        registerKits(c.store);
        // None of the expected paths equals an old one: a value that is absent or unusable clears
        // its path to "" rather than keeping the old path.
        setToolPaths(kOld);
        open();
        (form->*c.radio)->click();
        EXPECT_EQ(toolPaths(), c.paths);
        EXPECT_EQ(redCaptions(), c.red);
        // The kit number follows the radio only at OK.
        EXPECT_EQ(main->KitKind, 0);
    }
    // No case raises a message, not even those that leave paths empty.
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(SetformTest, AValueThatIsNoStringStopsTheKitReadThere)
{
    // The Compiler value is read, the dword Linker stops the read, and Run after it is never
    // reached. The two later paths keep their old values, no caption turns red, and one error
    // names "Linker".
    registerKits(kSys36 + value("Compiler", comp) + "\"Linker\"=dword:00000001\r\n" + value("Run", deco));
    setToolPaths({"/old/comp", "/old/link", "/old/deco"});
    open();
    form->RadioButton2->click();

    EXPECT_EQ(toolPaths(), (QStringList{comp, "/old/link", "/old/deco"}));
    EXPECT_EQ(redCaptions(), (std::array<bool, 3>{false, false, false}));
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    EXPECT_TRUE(seam->messages()[0].text.contains("Linker")) << seam->messages()[0].text.toStdString();
}

TEST_F(SetformTest, AValueThatIsNoStringAtShowingIsReportedAndTheRestOfTheShowingDone)
{
    // A binary value met during the showing raises one error, yet the kit radio, the PMSS field
    // and the newline box are still set afterwards.
    registerKits(kSys36 + "\"Compiler\"=hex:01,02\r\n");
    writeSettings(QStringLiteral("[VESK]\r\nPmss=/kit/PMSS.EXE\r\nSystem=2\r\n"));
    startEditor();
    main->KitKind = 2;
    main->InsertNewline = true;
    open();
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    EXPECT_TRUE(form->RadioButton2->isChecked());
    EXPECT_EQ(form->Edit2->text(), "/kit/PMSS.EXE");
    EXPECT_TRUE(form->CheckBox1->isChecked());
}

TEST_F(SetformTest, AKeyThatVanishedBeforeTheClickClearsAllThree)
{
    registerKits(kSys36 + value("Compiler", comp) + value("Linker", link) + value("Run", deco));
    open();
    // The store is emptied after the showing, so the click finds no key and clears all three
    // paths.
    registerKits({});
    form->RadioButton2->click();
    EXPECT_EQ(toolPaths(), (QStringList{"", "", ""}));
    EXPECT_EQ(redCaptions(), (std::array<bool, 3>{true, true, true}));
}

TEST_F(SetformTest, TheStoredKitIsCheckedAndReadAtTheFirstShowingOnly)
{
    registerKits(kSys36 + value("Compiler", comp) + value("Linker", link) + value("Run", deco));
    main->KitKind = 2;
    setToolPaths({"/ini/comp", "/ini/link", "/ini/deco"});
    // The first showing checks the stored kit's radio and replaces the paths taken from Vesk.ini
    // with the registry's.
    open();
    EXPECT_TRUE(form->RadioButton2->isChecked());
    EXPECT_EQ(toolPaths(), (QStringList{comp, link, deco}));
    form->hide();

    // Already checked: a later showing reads nothing.
    registerKits(kSys36 + value("Compiler", link));
    open();
    EXPECT_EQ(toolPaths(), (QStringList{comp, link, deco}));
}

TEST_F(SetformTest, AStoredKitWithoutItsKeyClearsThePathsAndNoKitKeepsThem)
{
    main->KitKind = 1;
    setToolPaths({"/ini/comp", "/ini/link", "/ini/deco"});
    open();
    EXPECT_TRUE(form->RadioButton1->isChecked());
    // The stored kit is checked even though its radio is disabled, and because its key is missing,
    // all three paths are cleared.
    EXPECT_FALSE(form->RadioButton1->isEnabled());
    EXPECT_EQ(toolPaths(), (QStringList{"", "", ""}));
    EXPECT_EQ(redCaptions(), (std::array<bool, 3>{true, true, true}));

    startEditor();
    setToolPaths({"/ini/comp", "/ini/link", "/ini/deco"});
    // With kit number 0 nothing is checked, so the paths from Vesk.ini are kept.
    open();
    EXPECT_EQ(toolPaths(), (QStringList{"/ini/comp", "/ini/link", "/ini/deco"}));
}

TEST_F(SetformTest, ShowingReadsThePmsSaverAndDirHedFromTheSettingsFile)
{
    const QString hed = folder + QStringLiteral("/DIR.HED");
    testenv::writeFile(hed, "#NAME\r\n");
    writeSettings(QStringLiteral("[VESK]\r\nPmss=/kit/PMSS.EXE\r\nDIR.HED=%1\r\n").arg(hed));
    // These forms are created after Vesk.ini was written.
    startEditor();
    open();
    EXPECT_EQ(form->PmssPath, "/kit/PMSS.EXE");
    EXPECT_EQ(form->Edit2->text(), "/kit/PMSS.EXE");
    EXPECT_EQ(form->Edit1->text(), hed);
    EXPECT_EQ(main->DirHedPath, hed);
    // DIR.HED names an existing file, which enables both header editors.
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_TRUE(form->BitBtn2->isEnabled());
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(SetformTest, AVanishedDirHedIsWarnedAboutAndCleared)
{
    main->DirHedPath = folder + QStringLiteral("/gone/DIR.HED");
    writeSettings(QStringLiteral("[VESK]\r\nDIR.HED=%1\r\n").arg(main->DirHedPath));
    open();
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].caption, "警告");
    EXPECT_EQ(seam->messages()[0].text,
              "DIR.HEDファイルアドレスが変更されているか、削除されているので再設定が必要です。");
    // The warning is raised and the path is cleared from both the field and the main window, which
    // disables both header editors.
    EXPECT_EQ(form->Edit1->text(), "");
    EXPECT_EQ(main->DirHedPath, "");
    EXPECT_FALSE(form->BitBtn1->isEnabled());
    EXPECT_FALSE(form->BitBtn2->isEnabled());
}

TEST_F(SetformTest, TypingInTheDirHedFieldReachesTheMainWindowAtOnce)
{
    open();
    form->Edit1->setText(QStringLiteral("/p/DIR.HED"));
    // This happens with no OK; the engine field, by contrast, reaches the main window only at OK.
    EXPECT_EQ(main->DirHedPath, "/p/DIR.HED");
}

TEST_F(SetformTest, ThePathButtonsShowTheStoredPaths)
{
    // The linker path is empty, so Button3, the linker button, shows an empty message.
    setToolPaths({"/k/comp", "", "/k/deco"});
    open();
    const struct
    {
        QPushButton *TSetForm1::*button;
        const char *text;
    } cases[] = {
        {&TSetForm1::Button1, "/k/comp"},
        {&TSetForm1::Button2, "/k/deco"},
        {&TSetForm1::Button3, ""},
    };
    for (const auto &c : cases) {
        seam->clear();
        (form->*c.button)->click();
        ASSERT_EQ(seam->messages().size(), 1u);
        EXPECT_EQ(seam->messages()[0].caption, "情報");
        EXPECT_EQ(seam->messages()[0].text, c.text);
        EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Information);
    }
}

TEST_F(SetformTest, CheckBoxesAreSetWhenShownAndSurviveTheDialogsOwnWindows)
{
    const QString hed = folder + QStringLiteral("/DIR.HED");
    testenv::writeFile(hed, "");
    writeSettings(QStringLiteral("[VESK]\r\nDIR.HED=%1\r\n").arg(hed));
    startEditor();
    main->InsertNewline = true;
    main->AssociateAdv = false;
    main->FlatToolBar = true;
    open();
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_FALSE(form->CheckBox2->isChecked());
    EXPECT_TRUE(form->CheckBox3->isChecked());

    form->CheckBox3->click();
    form->Button1->click();
    // Registered before the click that opens the dialog; the returned code becomes that dialog's
    // result. The header list is rejected and the header source accepted.
    seam->onModal([&](QDialog &dialog) {
        EXPECT_EQ(static_cast<TVeskHeaderList1 &>(dialog).HedFileName, hed);
        return int(QDialog::Rejected);
    });
    form->BitBtn1->click();
    seam->onModal([&](QDialog &dialog) {
        EXPECT_EQ(static_cast<TVeskHeaderSource1 &>(dialog).HedFileName, hed);
        return int(QDialog::Accepted);
    });
    form->BitBtn2->click();
    // The flat-toolbar box keeps its click through the information message and both header
    // dialogs.
    EXPECT_FALSE(form->CheckBox3->isChecked());

    std::vector<QString> modals;
    for (const auto &call : seam->calls())
        if (call.kind == "modal")
            modals.push_back(call.caption);
    // Modal calls are recorded under the dialogs' object names, in the order they opened.
    EXPECT_EQ(modals, (std::vector<QString>{"VeskHeaderList1", "VeskHeaderSource1"}));

    // A new showing takes the main window's values again.
    form->hide();
    open();
    // There was no OK, so the new showing restores the main window's unchanged value.
    EXPECT_TRUE(form->CheckBox3->isChecked());
}

TEST_F(SetformTest, PickingDirHedClearsReadOnlyAndEnablesTheHeaderEditors)
{
    const QString hed = folder + QStringLiteral("/表/Dir.Hed");
    QDir().mkpath(QFileInfo(hed).path());
    testenv::writeFile(hed, "");
    // Read permission only, so the pick below has a read-only file to clear.
    QFile::setPermissions(hed, QFile::ReadOwner | QFile::ReadGroup);
    ASSERT_TRUE(files::isReadOnly(hed));
    open();
    form->Edit1->setText(QStringLiteral("/before/DIR.HED"));

    // A cancelled pick leaves the field as it was. The header editors stay disabled, because
    // "/before/DIR.HED" does not exist.
    seam->choose(std::nullopt);
    form->Button4->click();
    EXPECT_EQ(form->Edit1->text(), "/before/DIR.HED");
    EXPECT_FALSE(form->BitBtn1->isEnabled());

    seam->choose(hed);
    form->Button4->click();
    const auto &call = seam->calls().back();
    EXPECT_EQ(call.kind, "openFile");
    EXPECT_EQ(call.text, "基本HEDファイル(DIR.HED) (Dir.Hed);;すべてのファイル(*.*) (*)");
    // The call's extra starts with the field's text, then "|".
    EXPECT_EQ(call.extra, "/before/DIR.HED|");
    // DIR.HED need not exist when picked, whereas the PMSS picker requires an existing file.
    EXPECT_FALSE(call.mustExist);
    EXPECT_EQ(form->Edit1->text(), hed);
    EXPECT_EQ(main->DirHedPath, hed);
    EXPECT_FALSE(files::isReadOnly(hed));
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_TRUE(form->BitBtn2->isEnabled());
}

TEST_F(SetformTest, PickingThePmsSaverFillsItsField)
{
    open();
    form->Edit2->setText(QStringLiteral("/old/PMSS.EXE"));
    seam->choose(QStringLiteral("/kit/PMSS.EXE"));
    form->Button5->click();
    EXPECT_EQ(seam->calls().back().text, "PMSセーバー(PMSS.EXE) (PMSS.EXE);;すべてのファイル(*.*) (*)");
    EXPECT_EQ(seam->calls().back().extra, "/old/PMSS.EXE|");
    EXPECT_TRUE(seam->calls().back().mustExist);
    EXPECT_EQ(form->Edit2->text(), "/kit/PMSS.EXE");
    EXPECT_EQ(form->PmssPath, "/kit/PMSS.EXE");
}

TEST_F(SetformTest, TheDebuggingEngineIsShownAndPicked)
{
    main->DebugEnginePath = QStringLiteral("/opt/a/xsystem35");
    open();
    EXPECT_EQ(form->Edit3->text(), "/opt/a/xsystem35");
    seam->choose(QStringLiteral("/opt/b/xsystem35"));
    form->Button6->click();
    EXPECT_EQ(seam->calls().back().text, "SDL2 版エンジン(xsystem35) (xsystem35);;すべてのファイル(*.*) (*)");
    EXPECT_EQ(seam->calls().back().extra, "/opt/a/xsystem35|");
    EXPECT_EQ(form->Edit3->text(), "/opt/b/xsystem35");
    // Kept by OK only.
    EXPECT_EQ(main->DebugEnginePath, "/opt/a/xsystem35");
}

TEST_F(SetformTest, OkWritesItsKeysInOrderAndUpdatesTheMainWindow)
{
    registerKits(kSys36 + value("Compiler", comp) + value("Linker", link) + value("Run", deco));
    open();
    form->CheckBox1->setChecked(true);
    form->CheckBox2->setChecked(false);
    form->CheckBox3->setChecked(false);
    form->RadioButton2->click();
    form->Edit1->setText(QStringLiteral("/p/DIR.HED"));
    form->Edit2->setText(QStringLiteral("/typed/PMSS.EXE"));
    // The surrounding spaces are trimmed before the path is written and kept.
    form->Edit3->setText(QStringLiteral(" /opt/engine/xsystem35 "));
    form->BitBtn3->click();

    // Eleven lines in a fixed order. The three tool paths come from the System36 click, and Next,
    // .ADV and Flat come from the three boxes.
    EXPECT_EQ(settingsLines(), (QStringList{"[VESK]", "Next=1", ".ADV=0", "Flat=0", "DIR.HED=/p/DIR.HED",
                                            "Compile=" + comp, "Link=" + link, "Decoad=" + deco,
                                            "Pmss=/typed/PMSS.EXE", "System=2", "DebugEngine=/opt/engine/xsystem35"}));
    EXPECT_EQ(main->DebugEnginePath, QStringLiteral("/opt/engine/xsystem35"));
    EXPECT_TRUE(main->InsertNewline);
    EXPECT_FALSE(main->AssociateAdv);
    EXPECT_FALSE(main->FlatToolBar);
    // Clearing the flat box turns off the toolbar button's auto-raise at once.
    EXPECT_FALSE(main->ToolButton1->autoRaise());
    EXPECT_EQ(main->KitKind, 2);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(SetformTest, OkTakesTheKitNumberFromTheCheckedRadioOrKeepsThePreviousOne)
{
    const struct
    {
        const char *name;
        int kitKind;
        QRadioButton *TSetForm1::*click;
        int written;
    } cases[] = {
        {"no kit chosen", 0, nullptr, 0},
        {"a number no radio has", 7, nullptr, 7},
        {"a click on System36", 0, &TSetForm1::RadioButton2, 2},
        {"System35 stored, System38 clicked", 1, &TSetForm1::RadioButton3, 3},
        {"System38 stored", 3, nullptr, 3},
    };
    // All three keys exist, so every radio is enabled; each case still gets new forms.
    registerKits(kSys35 + kSys36 + kSys38);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startEditor();
        main->KitKind = c.kitKind;
        open();
        if (c.click)
            (form->*c.click)->click();
        form->BitBtn3->click();
        EXPECT_EQ(main->KitKind, c.written);
        EXPECT_TRUE(settingsLines().contains(QStringLiteral("System=%1").arg(c.written)));
    }
}

TEST_F(SetformTest, OkMakesAndRemovesTheAssociation)
{
    const struct
    {
        bool checked;
    } cases[] = {{true}, {true}, {false}, {false}, {true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.checked);
        open();
        form->CheckBox2->setChecked(c.checked);
        form->BitBtn3->click();
        EXPECT_EQ(association::isAdvAssociated(), c.checked);
        EXPECT_EQ(main->AssociateAdv, c.checked);
        EXPECT_TRUE(settingsLines().contains(c.checked ? ".ADV=1" : ".ADV=0"));
        if (c.checked) {
            // The entry starts this very program, not whatever lies in the
            // working folder.
            const QByteArray entry = testenv::readFile(association::desktopEntryPath());
            // The desktop entry must name the running executable's own path.
            EXPECT_TRUE(entry.contains(QCoreApplication::applicationFilePath().toUtf8())) << entry.constData();
        }
    }
}

TEST_F(SetformTest, CancelWritesNothingButKeepsWhatTheDialogAlreadySet)
{
    registerKits(kSys36 + value("Compiler", comp) + value("Linker", link) + value("Run", deco));
    open();
    form->RadioButton2->click();
    form->Edit1->setText(QStringLiteral("/p/DIR.HED"));
    form->CheckBox1->setChecked(true);
    form->CheckBox2->setChecked(true);
    // BitBtn4 writes no Vesk.ini and does not undo what was already set: the clicked kit's tool
    // paths and the typed DIR.HED path both remain. The newline box, the kit number and the
    // association are not applied.
    form->BitBtn4->click();

    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Vesk.ini")));
    EXPECT_EQ(toolPaths(), (QStringList{comp, link, deco}));
    EXPECT_EQ(main->DirHedPath, "/p/DIR.HED");
    EXPECT_FALSE(main->InsertNewline);
    EXPECT_EQ(main->KitKind, 0);
    EXPECT_FALSE(association::isAdvAssociated());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(SetformTest, ASettingsFileThatCannotBeWrittenStopsOkAndClosesTheDialog)
{
    // This folder does not exist, so Vesk.ini cannot be created in it.
    main->SettingsFolder = folder + QStringLiteral("/missing/");
    open();
    form->CheckBox1->setChecked(true);
    form->CheckBox2->setChecked(true);
    form->BitBtn3->click();

    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    // The error names the folder. The dialog closes, yet neither the newline setting nor the
    // association is applied.
    EXPECT_TRUE(seam->messages()[0].text.contains(folder + "/missing/"))
        << seam->messages()[0].text.toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(main->InsertNewline);
    EXPECT_FALSE(association::isAdvAssociated());
}

TEST_F(SetformTest, AToolPathTheSettingsFileCannotHoldIsRefusedAndNothingIsWritten)
{
    writeSettings(QStringLiteral("[VESK]\r\nNext=0\r\nCompile=/kit/comp\r\n"));
    const QByteArray before = testenv::readFile(folder + QStringLiteral("/Vesk.ini"));
    open();
    // "é" has no code page 932 form, so this path cannot be written to Vesk.ini.
    main->CompilerPath = QStringLiteral("/home/josé/kit/comp");
    form->CheckBox1->setChecked(true);
    form->BitBtn3->click();

    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    EXPECT_EQ(seam->messages()[0].text,
              QStringLiteral("設定 \"Compile\" に値を書き込めません: 文字 \"é\" (U+00E9) は Shift-JIS で表せません"));
    // The file keeps its earlier bytes exactly: no key is written, not even the ones before
    // Compile, and the newline setting is not applied.
    EXPECT_EQ(testenv::readFile(folder + QStringLiteral("/Vesk.ini")), before);
    EXPECT_FALSE(main->InsertNewline);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SetformTest, AnAssociationThatCannotBeWrittenLeavesTheSettingsWritten)
{
    // A file where the folder of desktop entries should be.
    const QString applications = QFileInfo(association::desktopEntryPath()).path();
    QDir(applications).removeRecursively();
    // A plain file stands where the folder of desktop entries belongs, so the entry cannot be
    // written.
    testenv::writeFile(applications, "in the way");
    open();
    form->CheckBox1->setChecked(true);
    form->CheckBox2->setChecked(true);
    form->BitBtn3->click();
    // Removed straight after the click, before the checks, so that a failed check still leaves
    // nothing behind in the shared folder.
    QFile::remove(applications);

    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    // All eleven lines are written despite the error, the main window takes the new values, and
    // the dialog still ends as accepted.
    EXPECT_EQ(settingsLines().size(), 11);
    EXPECT_TRUE(main->InsertNewline);
    EXPECT_TRUE(main->AssociateAdv);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

} // namespace
