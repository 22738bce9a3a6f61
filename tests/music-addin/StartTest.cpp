// The program's start: the guard on the real program, then the main window
// as the settings file leaves it.
#include "NamedControls.h"
#include "OnkaFixture.h"
#include "TagWord.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

TEST(OnkaProgram, WithoutExactlyTheTagWordItEndsAtOnceWithExitCodeZero)
{
    // Each argument list is not exactly the tag word: none at all, lower case, a trailing space,
    // or an extra argument. Each run must end normally with code 0 within 20 s.
    for (const QStringList &arguments : {QStringList{}, QStringList{"addin"}, QStringList{"ADDIN "},
                                         QStringList{"ADDIN", "x"}}) {
        QProcess onka;
        onka.start(ONKA_PROGRAM, arguments);
        ASSERT_TRUE(onka.waitForFinished(20000)) << arguments.join('|').toStdString();
        EXPECT_EQ(onka.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(onka.exitCode(), 0);
    }
}

TEST(OnkaProgram, WithTheTagWordItRunsUntilClosed)
{
    QProcess onka;
    // A fresh working folder keeps anything the program writes out of the suite's other folders.
    onka.setWorkingDirectory(testenv::freshFolder("onka-run"));
    onka.start(ONKA_PROGRAM, {kTagWord});
    ASSERT_TRUE(onka.waitForStarted());
    // Still running after 1.5 s counts as running until closed; the test then kills it and waits
    // so no process outlives it.
    EXPECT_FALSE(onka.waitForFinished(1500));
    onka.kill();
    onka.waitForFinished();
}

TEST_F(OnkaFixture, TheWindowsHaveTheirCaptionsAndSizes)
{
    start("", "/g/BGM_MA.ALD", "/g/SE_WA.ALD");
    EXPECT_EQ(form->windowTitle(), "ONKA");
    EXPECT_EQ(form->size(), QSize(380, 354));
    // The main window has no close button in its title bar, so Exit and Abort are the ways out.
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form->font().family(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(form->Label2->text(), "");
    EXPECT_EQ(form->Label2->font().pixelSize(), 21);
    EXPECT_EQ(form->Label1->text(), "MIDI_ALDファイル");
    EXPECT_EQ(form->Label3->text(), "WAVE_ALDファイル");
    const QStringList captions{form->BitBtn1->text(), form->Button3->text(), form->BitBtn2->text(),
                               form->BitBtn4->text(), form->BitBtn3->text()};
    EXPECT_EQ(captions, QStringList({"選択リスト", "History", "ALD作成", "Abort", "Exit"}));
    EXPECT_EQ(form->Edit2->text(), "/g/BGM_MA.ALD");
    EXPECT_EQ(form->Edit3->text(), "/g/SE_WA.ALD");
    EXPECT_EQ(form->Timer1->interval(), 1000);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->FileListBox1->isHidden());

    EXPECT_EQ(form->ListForm1->windowTitle(), "選択リスト");
    EXPECT_EQ(form->ListForm1->size(), QSize(393, 283));
    EXPECT_EQ(form->ListForm1->Button1->text(), "削除");
    EXPECT_EQ(form->Form3->windowTitle(), "History");
    EXPECT_EQ(form->Form3->size(), QSize(409, 319));
    EXPECT_EQ(form->Abort1->windowTitle(), "Abort");
    EXPECT_EQ(form->Abort1->size(), QSize(304, 64));
    EXPECT_EQ(form->Abort1->Label2->text(), "System3x MusicFileリンカ補助アドイン");

    // Answers 1 only for the dialog named Abort1. The single recorded call shows that BitBtn4 runs
    // that dialog modally once and nothing else.
    seam->onModal([](QDialog &dialog) { return dialog.objectName() == "Abort1" ? 1 : 0; });
    form->BitBtn4->click();
    ASSERT_EQ(seam->calls().size(), 1u);
    EXPECT_EQ(seam->calls()[0].caption, "Abort1");
}

TEST_F(OnkaFixture, TheBuildButtonIsEnabledByTheStartRuleThenByTheMusicNameField)
{
    // At start the build button is off only when a linker is set and both archive names are empty.
    // With no linker it is on even with both names empty.
    const struct { QString linker, ma, wa; bool atStart; } cases[] = {
        {"/kit/LINK.EXE", "", "", false},
        {"", "", "", true},
        {"/kit/LINK.EXE", "", "/g/SE_WA.ALD", true},
        {"/kit/LINK.EXE", "/g/BGM_MA.ALD", "", true},
    };
    for (const auto &c : cases) {
        // Each start rewrites the settings file and replaces the form, so each case sees a window
        // fresh from its own settings.
        start(c.linker, c.ma, c.wa);
        EXPECT_EQ(form->BitBtn2->isEnabled(), c.atStart) << c.linker.toStdString() << c.ma.toStdString();
    }
    start("/kit/LINK.EXE", "", "");
    // Editing the wave field does not update the button. After a music-field change, the button
    // follows whether either field holds text: "y" gives on, clearing it leaves "x" so it stays
    // on, and with both empty it is off.
    form->Edit3->setText("x"); // the wave field has no say until the music field changes
    EXPECT_FALSE(form->BitBtn2->isEnabled());
    form->Edit2->setText("y");
    EXPECT_TRUE(form->BitBtn2->isEnabled());
    form->Edit2->clear();
    EXPECT_TRUE(form->BitBtn2->isEnabled()); // Edit3 still holds "x"
    form->Edit3->clear();
    form->Edit2->setText("z");
    form->Edit2->clear();
    EXPECT_FALSE(form->BitBtn2->isEnabled());
}

TEST_F(OnkaFixture, ExitAndADesktopCloseBothKeepTheNames)
{
    for (const bool byExit : {true, false}) {
        start("", "/g/A_MA.ALD", "/g/B_WA.ALD");
        // Only the in-memory name changes. Finding it in VESK.INI after either way of closing
        // shows both write the names.
        form->MaFile = "/g/NEW_MA.ALD";
        if (byExit)
            form->BitBtn3->click();
        else
            form->close();
        const QString ini = cp932::decode(testenv::readFile(appDir + "VESK.INI"));
        EXPECT_TRUE(ini.contains("MA_FILE=/g/NEW_MA.ALD")) << ini.toStdString();
        EXPECT_TRUE(ini.contains("WA_FILE=/g/B_WA.ALD"));
        // The names go into the existing VESK.INI. On a case-sensitive file system a differently
        // cased Vesk.ini would be a second file.
        EXPECT_FALSE(QFileInfo::exists(appDir + "Vesk.ini")); // the existing file, whatever its case
    }
}

TEST_F(OnkaFixture, EveryControlHasANameOfItsOwn)
{
    start(QString(), QString(), QString());
    // The window is shown before unnamedControls walks the controls. Any control found without a
    // name is listed one per line in the failure message.
    form->show();
    EXPECT_TRUE(unnamedControls(*form).isEmpty()) << unnamedControls(*form).join(u'\n').toStdString();
}
