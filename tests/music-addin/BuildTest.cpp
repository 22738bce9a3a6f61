// The archive names and the build, with the fake linker keeping the headers
// it was given.
#include "../platform/FakeToolLog.h"
#include "HistoryFile.h"
#include "SettingsFile.h"
#include "OnkaFixture.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Button1 picks the MIDI archive and Button2 the WAVE one. A chosen name lacking the marker gets
// _MA or _WA put before its extension. One already carrying the marker, in any letter case, is
// kept as chosen.
TEST_F(OnkaFixture, TheArchiveDialogsApplyTheMarkerAndSetTheNameEvenWhenCancelled)
{
    const struct { QString chosen; QString shown; } cases[] = {
        {"/game/BGM.ALD", "/game/BGM_MA.ALD"},
        {"/game/BGM_Ma.ALD", "/game/BGM_Ma.ALD"},
        {"/game/BGM_ma.ald", "/game/BGM_ma.ald"},
    };
    start("", "/old_MA.ALD", "/old_WA.ALD");
    for (const auto &c : cases) {
        seam->choose(c.chosen);
        form->Button1->click();
        EXPECT_EQ(form->Edit2->text(), c.shown);
        EXPECT_EQ(form->MaFile, c.shown);
    }
    // The last request comes from the third case, so extra starts at the field's value from the
    // second case.
    const auto &request = seam->calls().back();
    EXPECT_EQ(request.kind, "saveFile");
    EXPECT_TRUE(request.text.startsWith("Music-ALD(??_MA.ALD)"));
    EXPECT_EQ(request.extra, "/game/BGM_Ma.ALD|ALD"); // starts at the field, adds ".ALD"
    // The save dialog is asked not to confirm overwriting.
    EXPECT_FALSE(request.confirmOverwrite);

    seam->choose("/game/SE.ALD");
    form->Button2->click();
    EXPECT_EQ(form->WaFile, "/game/SE_WA.ALD");
    EXPECT_TRUE(seam->calls().back().text.startsWith("WAVE-ALD(??_WA.ALD)"));

    form->Edit2->setText("/typed.ALD");
    // nullopt stands for a cancelled dialog. The name is still set, from whatever the field holds.
    seam->choose(std::nullopt);
    form->Button1->click();
    EXPECT_EQ(form->MaFile, "/typed.ALD"); // cancelled, the field stays
}

// The fake linker is driven by environment variables set in SetUp and cleared in TearDown, so they
// never reach tests of other fixtures.
class BuildTest : public OnkaFixture
{
protected:
    void SetUp() override
    {
        OnkaFixture::SetUp();
        qputenv("FAKE_TOOL_LOG", log.toUtf8());
        qputenv("FAKE_TOOL_KEEP_HEADERS", keptFolder.toUtf8());
        qputenv("FAKE_TOOL_LINK", "1");
    }
    void TearDown() override
    {
        qunsetenv("FAKE_TOOL_LOG");
        qunsetenv("FAKE_TOOL_KEEP_HEADERS");
        qunsetenv("FAKE_TOOL_LINK");
        OnkaFixture::TearDown();
    }
    // Writes contents that end with the file's own path, so each file's bytes differ and a copy
    // can be traced back to its source.
    QString file(const QString &path, const QByteArray &bytes = "data")
    {
        QDir().mkpath(QFileInfo(path).path());
        testenv::writeFile(path, bytes + path.toUtf8());
        return path;
    }
    // Reads a header the fake linker kept, named "run<N>-<which>", with N counting runs from 1.
    QByteArray kept(int run, const char *which) const
    {
        return testenv::readFile(keptFolder + QString("/run%1-%2").arg(run).arg(which));
    }
    // The byte form the headers are compared in: CRLF between and after lines, encoded as code
    // page 932.
    static QByteArray lines(const QStringList &list) { return cp932::encode(list.join("\r\n") + "\r\n"); }

    // Initialised anew for each test, each in a fresh folder. The fake tool is installed under the
    // name LINK.EXE.
    QString linker = faketool::installAt(testenv::freshFolder("kit") + "/LINK.EXE");
    QString log = testenv::freshFolder("log") + "/log.txt";
    QString keptFolder = testenv::freshFolder("kept");
    QString game = testenv::freshFolder("game");
};

// The MIDI files are linked first even though the WAVE file sits between them. Each run's linker
// header lists only the files of its kind, in selection order.
TEST_F(BuildTest, MidiThenWaveEachLinkedWithItsOwnHeadersAndOneHistoryEntry)
{
    start(linker, game + "/BGM_MA.ALD", game + "/SE_WA.ALD");
    for (const QString &path : {file(music + "/M/a.mid"), file(music + "/W/b.wav"), file(music + "/M/c.MID")})
        form->ListForm1->append(path);
    form->BitBtn2->click();

    // Each source is copied into the temp folder under its own name before linking.
    EXPECT_EQ(testenv::readFile(tempDir + "a.mid"), testenv::readFile(music + "/M/a.mid"));
    EXPECT_EQ(testenv::readFile(tempDir + "b.wav"), testenv::readFile(music + "/W/b.wav"));
    EXPECT_EQ(testenv::readFile(tempDir + "c.MID"), testenv::readFile(music + "/M/c.MID"));
    const auto runs = faketool::runs(log);
    ASSERT_EQ(runs.size(), 2);
    for (const auto &run : runs) {
        EXPECT_EQ(run.arguments, QStringList{appDir + "ONKA_DIR.HED"});
        EXPECT_EQ(run.workingFolder, music); // the folder the folder list shows
    }
    EXPECT_EQ(kept(1, "linker"), lines({"1,a.mid", "1,c.MID"}));
    // The base header: "#NL", the temp header's path, the temp folder, the target archive and
    // "AUTO".
    EXPECT_EQ(kept(1, "base"), lines({"#NL", tempDir + "ONKA.Hed", tempDir, game + "/BGM_MA.ALD", "AUTO"}));
    EXPECT_EQ(kept(2, "linker"), lines({"1,b.wav"}));
    EXPECT_EQ(kept(2, "base"), lines({"#NL", tempDir + "ONKA.Hed", tempDir, game + "/SE_WA.ALD", "AUTO"}));

    // One heading line plus a tab-indented line for each archive made.
    const QStringList history = history::read(appDir)->split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(history.size(), 3);
    EXPECT_TRUE(history[0].endsWith(" 下記を作成しました。"));
    EXPECT_EQ(history[1], "\t" + game + "/BGM_MA.ALD");
    EXPECT_EQ(history[2], "\t" + game + "/SE_WA.ALD");
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].caption, "情報");
    EXPECT_EQ(seam->messages()[0].text,
              "ALDファイルを作成しました。\n" + game + "/BGM_MA.ALD\n" + game + "/SE_WA.ALD");
    EXPECT_EQ(form->ListForm1->entries().size(), 3); // and keeps the selection
}

TEST_F(BuildTest, TheBuildGoesIntoThePathsTheFieldsShowAndTheSettingsKeepThem)
{
    start(linker, "", "");
    seam->choose(game + "/T_MA.ALD");
    form->Button1->click();
    seam->choose(game + "/T_WA.ALD");
    form->Button2->click();
    form->ListForm1->append(file(music + "/a.mid"));
    form->ListForm1->append(file(music + "/b.wav"));
    // Typed over the chosen names, one without its marker or extension.
    form->Edit2->setText(game + "/typed");
    form->Edit3->setText(game + "/typed_WA.ALD");
    form->BitBtn2->click();

    EXPECT_EQ(form->Edit2->text(), game + "/typed_MA.ALD"); // named as the dialog names
    EXPECT_TRUE(QFileInfo::exists(game + "/typed_MA.ALD"));
    EXPECT_TRUE(QFileInfo::exists(game + "/typed_WA.ALD"));
    // The names chosen earlier are never built once the fields are typed over.
    EXPECT_FALSE(QFileInfo::exists(game + "/T_MA.ALD"));
    EXPECT_FALSE(QFileInfo::exists(game + "/T_WA.ALD"));
    const QStringList history = history::read(appDir)->split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(history.mid(1), QStringList({"\t" + game + "/typed_MA.ALD", "\t" + game + "/typed_WA.ALD"}));
    // Closing the form is what writes both fields to the settings file.
    form->close();
    const SettingsFile settings(appDir);
    EXPECT_EQ(settings.readText("ONKA", "MA_FILE"), game + "/typed_MA.ALD");
    EXPECT_EQ(settings.readText("ONKA", "WA_FILE"), game + "/typed_WA.ALD");
}

TEST_F(BuildTest, AnEmptyFieldForFilesOfItsKindIsNamedAndTheOtherKindIsBuilt)
{
    // The WAVE field is empty: the MIDI archive is still built, and the one message names the WAVE
    // kind as not made.
    start(linker, game + "/BGM_MA.ALD", "");
    form->ListForm1->append(file(music + "/a.mid"));
    form->ListForm1->append(file(music + "/b.wav"));
    form->BitBtn2->click();
    EXPECT_EQ(faketool::runs(log).size(), 1);
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].text, "WAVE_ALDファイルが指定されていないため、作成していません。");
    EXPECT_TRUE(QFileInfo::exists(game + "/BGM_MA.ALD"));
}

TEST_F(BuildTest, ALinkerThatDoesNotEndIsStoppedFromTheWaitWindowAndEndsTheBuild)
{
    start(linker, game + "/BGM_MA.ALD", game + "/SE_WA.ALD");
    testenv::writeFile(game + "/BGM_MA.ALD", "old");
    form->ListForm1->append(file(music + "/a.mid"));
    form->ListForm1->append(file(music + "/b.wav"));
    // Points at a file that is never created, so the fake linker keeps waiting until it is
    // stopped.
    qputenv("FAKE_TOOL_WAIT_FOR", (game + "/never").toUtf8());
    QString shown;
    // Stands in for the user closing the wait window, after keeping the text its label showed.
    seam->onModal([&](QDialog &window) {
        shown = window.findChild<QLabel *>()->text();
        window.reject(); // as closing the window does
        return int(QDialog::Rejected);
    });
    form->BitBtn2->click();
    qunsetenv("FAKE_TOOL_WAIT_FOR");

    EXPECT_EQ(shown, "リンカの終了を待っています。\n" + game + "/BGM_MA.ALD");
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].text,
              "リンカを中止しました。ALDファイル \"" + game + "/BGM_MA.ALD\" は作成されていません。\n"
              "中止したため、WAVE_ALDファイルは作成していません。");
    EXPECT_FALSE(QFileInfo::exists(log)); // ended before it wrote anything, and no second run
    // The archive that existed before keeps its old bytes, and no history is started.
    EXPECT_EQ(testenv::readFile(game + "/BGM_MA.ALD"), "old");
    EXPECT_FALSE(QFileInfo::exists(appDir + "History.txt"));
}

TEST_F(BuildTest, OnlyWaveFilesGiveOneRunAndATwoLineEntryAppendedToTheHistory)
{
    // The build appends to an existing history: "earlier" stays first, followed by the heading and
    // one archive line.
    testenv::writeFile(appDir + "History.txt", cp932::encode("earlier\r\n"));
    start(linker, "", game + "/SE_WA.ALD");
    form->ListForm1->append(file(music + "/b.wav"));
    form->BitBtn2->click();
    EXPECT_EQ(faketool::runs(log).size(), 1);
    const QStringList history = history::read(appDir)->split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history[0], "earlier");
    EXPECT_EQ(history[2], "\t" + game + "/SE_WA.ALD");

    QString shown;
    // Button3 shows the history in Form3's Memo1 as a modal window, with line breaks shown as
    // "\n".
    seam->onModal([&](QDialog &) { shown = form->Form3->Memo1->toPlainText(); return 0; });
    form->Button3->click();
    EXPECT_TRUE(shown.startsWith("earlier\n"));
}

// Installed, ONKA's program folder is not the user's: the settings file, the
// base header and the history go to the user's settings folder.
TEST_F(BuildTest, InstalledItKeepsItsFilesInTheUsersSettingsFolder)
{
    const QString userFolder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/vesk/";
    // The user folder is removed before and after, so a leftover from another run cannot make the
    // test pass.
    QDir(userFolder).removeRecursively();
    // The marker file in the program folder switches the form to keep its files in the user's
    // settings folder.
    testenv::writeFile(appDir + "settings-per-user", "installed\n");
    QDir().mkpath(userFolder);
    testenv::writeFile(userFolder + "Vesk.ini",
                       cp932::encode("[VESK]\r\nLink=" + linker + "\r\n[ONKA]\r\nMA_FILE=" + game + "/BGM_MA.ALD\r\n"));
    // Built directly rather than through start(), so both the linker and the MIDI name come only
    // from the user folder's Vesk.ini.
    form = std::make_unique<TForm1>(appDir, tempDir);
    EXPECT_EQ(form->AppDir, userFolder);
    EXPECT_EQ(form->Edit2->text(), game + "/BGM_MA.ALD");
    form->ListForm1->append(file(music + "/a.mid"));
    form->BitBtn2->click();

    const auto runs = faketool::runs(log);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].arguments, QStringList{userFolder + "ONKA_DIR.HED"});
    EXPECT_TRUE(history::read(userFolder)->endsWith("\t" + game + "/BGM_MA.ALD\r\n"));
    form->MaFile = game + "/NEW_MA.ALD";
    form->close();
    EXPECT_TRUE(cp932::decode(testenv::readFile(userFolder + "Vesk.ini")).contains("MA_FILE=" + game + "/NEW_MA.ALD"));
    // The program folder is left with nothing but the marker; hidden files are listed too.
    EXPECT_EQ(QDir(appDir).entryList(QDir::Files | QDir::Hidden), QStringList{"settings-per-user"});
    QDir(userFolder).removeRecursively();
}

TEST_F(BuildTest, AnEmptySelectionDoesNothingAndTheHistoryButtonNeedsAHistory)
{
    start(linker, game + "/BGM_MA.ALD", game + "/SE_WA.ALD");
    form->BitBtn2->click();
    form->Button3->click();
    // With nothing selected there is no linker run, no history, no header and no dialog call.
    EXPECT_TRUE(faketool::runs(log).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(appDir + "History.txt"));
    EXPECT_FALSE(QFileInfo::exists(appDir + "ONKA_DIR.HED"));
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(BuildTest, ALinkerThatCannotStartIsReportedAndNothingIsClaimed)
{
    // The linker path does not exist. The one message names it, and no history entry claims an
    // archive.
    start(music + "/no/LINK.EXE", game + "/BGM_MA.ALD", game + "/SE_WA.ALD");
    form->ListForm1->append(file(music + "/a.mid"));
    form->BitBtn2->click();
    const auto messages = seam->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(music + "/no/LINK.EXE")) << messages[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(appDir + "History.txt"));
}

// Link numbers count every selected file of a kind, in order. So a file left out keeps an empty
// line in its slot, and c.mid, the sixth MIDI file, is on the sixth line. Both WAVE files are left
// out, so the WAVE archive is never linked.
TEST_F(BuildTest, FilesLeftOutKeepTheirLinkNumbersEmptyAndAreNamed)
{
    start(linker, game + "/BGM_MA.ALD", game + "/SE_WA.ALD");
    const struct
    {
        QString path;
        bool exists;
        QString leftOut; // the closing message's line for it, "" when it is linked
    } cases[] = {
        {music + "/a.mid", true, ""},
        {music + "/gone.mid", false, "MIDI_ALD のリンク番号 2: ファイル \"" + music + "/gone.mid\""},
        {music + "/M2/A.MID", true,
         "MIDI_ALD のリンク番号 3: \"" + music + "/M2/A.MID\" は先の \"" + music + "/a.mid\" と同じ名前です。"},
        {music + "/café.mid", true, "MIDI_ALD のリンク番号 4: \"" + music + "/café.mid\": 名前に Shift-JIS"},
        {music + "/emoji🎵.mid", true, "MIDI_ALD のリンク番号 5: \"" + music + "/emoji🎵.mid\": 名前に Shift-JIS"},
        {music + "/c.mid", true, ""},
        {music + "/gone.wav", false, "WAVE_ALD のリンク番号 1: ファイル \"" + music + "/gone.wav\""},
        {music + "/naïve.wav", true, "WAVE_ALD のリンク番号 2: \"" + music + "/naïve.wav\": 名前に Shift-JIS"},
    };
    for (const auto &c : cases)
        form->ListForm1->append(c.exists ? file(c.path) : c.path);
    form->BitBtn2->click();

    EXPECT_EQ(kept(1, "linker"), lines({"1,a.mid", "", "", "", "", "1,c.mid"}));
    EXPECT_EQ(testenv::readFile(tempDir + "a.mid"), testenv::readFile(music + "/a.mid")); // the first one stays
    EXPECT_EQ(faketool::runs(log).size(), 1); // no wave file made it
    const auto messages = seam->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "警告");
    const QStringList told = messages[0].text.split('\n');
    // The heading line plus one line for each of the six files left out.
    ASSERT_EQ(told.size(), 7) << messages[0].text.toStdString();
    EXPECT_EQ(told[0], "次のファイルはアーカイブに入っていません。そのリンク番号は空いたままです。");
    int line = 1;
    // The message lists left-out files in selection order, so they are matched in case order.
    for (const auto &c : cases)
        if (!c.leftOut.isEmpty())
            EXPECT_TRUE(told[line++].startsWith(c.leftOut)) << told[line - 1].toStdString();
    const QStringList history = history::read(appDir)->split("\r\n", Qt::SkipEmptyParts);
    // The heading and the MIDI archive only.
    EXPECT_EQ(history.size(), 2);
}

TEST_F(BuildTest, AFolderOrArchiveTheHeadersCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    const QString cafe = testenv::freshFolder("café");
    // Chosen through the "..." buttons: the settings file cannot hold them either.
    const struct
    {
        // A pointer to member, so each case picks the button it clicks.
        QPushButton *TForm1::*button;
        QString chosen, named;
    } cases[] = {
        {&TForm1::Button1, cafe + "/BGM_MA.ALD", "MIDI_ALDファイル \"" + cafe + "/BGM_MA.ALD\""},
        {&TForm1::Button2, game + "/한글_WA.ALD", "WAVE_ALDファイル \"" + game + "/한글_WA.ALD\""},
    };
    for (const auto &c : cases) {
        // Restarting for each case gives a fresh form, so the refused name from one case never
        // carries into the next.
        start(linker, game + "/BGM_MA.ALD", game + "/SE_WA.ALD");
        seam->choose(c.chosen);
        (form.get()->*c.button)->click();
        form->ListForm1->append(file(music + "/a.mid"));
        form->ListForm1->append(file(music + "/b.wav"));
        form->BitBtn2->click();
        ASSERT_FALSE(seam->messages().empty());
        EXPECT_TRUE(seam->messages().back().text.startsWith(c.named)) << seam->messages().back().text.toStdString();
        // The refusal comes before any copy, linker run or history entry.
        EXPECT_TRUE(QDir(tempDir).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(log));
        EXPECT_FALSE(QFileInfo::exists(appDir + "History.txt"));
    }
}
