// PIXA's PMS conversion and archive build, with fake kit tools.
#include "Codec.h"
#include "FileAttributes.h"
#include "Historyform.h"
#include "PixaWindow.h"
#include "ToolWait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QtEndian>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>

namespace {

// Decodes from code page 932 and splits at CR LF, so a file ending in CR LF gives a last empty
// item; the expected lists below end in "" for that reason.
QStringList linesOf(const QString &path)
{
    return cp932::decode(testenv::readFile(path)).split(QStringLiteral("\r\n"));
}

// The base header lines the fake linker saw, run by run.
QList<QStringList> linkerHeaders(const QString &log)
{
    QList<QStringList> runs;
    // Each "program=" line opens a new run, and each "header=" line after it joins that run with
    // its seven-character prefix cut off.
    for (const QString &line : QString::fromUtf8(testenv::readFile(log)).split(u'\n')) {
        if (line.startsWith(QLatin1String("program=")))
            runs.append(QStringList());
        else if (line.startsWith(QLatin1String("header=")))
            runs.last() << line.mid(7);
    }
    return runs;
}

// Byte 28 is the low byte of the bit count: 14 bytes of file header plus 14 into the info header.
// A file too short to hold it gives 0.
int bitCountOf(const QString &bmp)
{
    const QByteArray file = testenv::readFile(bmp);
    return file.size() > 29 ? int(uchar(file[28])) : 0;
}

// Adds the work-file folder to the PixaWindow fixture, which several tests require to be empty
// after a run, along with two shortcuts.
class PixaBuild : public PixaWindow
{
protected:
    QString tempDir = files::tempDir();

    // Installs the copying fake saver in the kit folder, executable by its owner, and names it as
    // VESK Pmss. Each PMS file then comes out as a copy of its work bitmap and can be checked as a
    // BMP.
    void useCopyingSaver()
    {
        const QString copier = appDir + QStringLiteral("kit/copy-pmss");
        QFile::copy(testenv::fixtures() + QStringLiteral("/fake-pmss-copy"), copier);
        QFile::setPermissions(copier, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SettingsFile(appDir).writeText(QStringLiteral("VESK"), QStringLiteral("Pmss"), copier);
    }

    void checkAll(const QStringList &names)
    {
        for (const QString &name : names)
            check(main->CheckListBox1, name);
    }
};

// Three checked pictures give one saver run each and three PIXA.hed lines. Building the archive
// then writes a CG list of a heading plus three numbered lines.
TEST_F(PixaBuild, ThreePicturesGiveThreeHeaderLinesAndFourCgLines)
{
    picture(QStringLiteral("a.png"));
    picture(QStringLiteral("cg01"));
    pluginfolder::gradient(4, 4).convertToFormat(QImage::Format_Indexed8).save(pictures + "c.bmp");
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", pmsDir);
    SettingsFile(appDir).writeText("PIXA", "ALD_FILE", pmsDir + "CG_GA.ALD");
    open();
    main->FilterComboBox1->setCurrentIndex(1); // every file: cg01 has no extension
    checkAll({"a.png", "cg01", "c.bmp"});
    main->BitBtn1->click();

    // Each header line is "1," followed by the PMS name, in checking order; the picture with no
    // extension still gets ".pms".
    EXPECT_EQ(linesOf(pmsDir + "PIXA.hed"), QStringList({"1,a.pms", "1,cg01.pms", "1,c.pms", ""})) << lastMessage().toStdString();
    for (const char *pms : {"a.pms", "cg01.pms", "c.pms"})
        EXPECT_TRUE(QFileInfo::exists(pmsDir + pms)) << pms;
    const QList<faketool::Run> runs = faketool::runs(log);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[1].program, QFileInfo(pmss).canonicalFilePath());
    // The saver is handed a BMP work file named after the picture in the temporary folder, and
    // runs in the pictures folder.
    EXPECT_EQ(runs[1].arguments, QStringList{tempDir + "cg01.bmp"});
    EXPECT_EQ(runs[1].workingFolder, QFileInfo(pictures).canonicalFilePath());
    EXPECT_TRUE(QDir(tempDir).entryList(QDir::Files).isEmpty());
    // With three rows, both the maximum and the final value are 2, one less than the row count.
    EXPECT_EQ(main->ProgressBar1->maximum(), 2);
    EXPECT_EQ(main->ProgressBar1->value(), 2);
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].caption, QStringLiteral("情報"));
    EXPECT_EQ(seam->messages()[0].text, QStringLiteral("PMSファイルを作成しました。"));
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Information);

    main->BitBtn2->click();
    EXPECT_EQ(linesOf(pmsDir + "CG_GA.txt"),
              QStringList({"CGリンク番号", "1=a.pms", "2=cg01.pms", "3=c.pms", ""}));
    // The fourth run is the linker. After "#NL", its header lists PIXA.hed, the PMS folder, the
    // archive and "AUTO", and the PIXA_DIR.HED it was given is deleted afterwards.
    ASSERT_EQ(linkerHeaders(log).size(), 4);
    EXPECT_EQ(linkerHeaders(log)[3], QStringList({"#NL", pmsDir + "PIXA.hed", pmsDir, pmsDir + "CG_GA.ALD", "AUTO"}));
    EXPECT_EQ(faketool::runs(log)[3].arguments, QStringList{appDir + "PIXA_DIR.HED"});
    EXPECT_TRUE(QFileInfo::exists(pmsDir + "CG_GA.ALD"));
    EXPECT_FALSE(QFileInfo::exists(appDir + "PIXA_DIR.HED"));
    EXPECT_EQ(lastMessage(), QStringLiteral("ALDファイルを作成しました。"));

    // The seven items are a heading, the three conversions, a second heading, the archive path,
    // and the empty item after the last CR LF.
    const QStringList history = linesOf(appDir + "History.txt");
    ASSERT_EQ(history.size(), 7);
    EXPECT_TRUE(history[0].endsWith(QStringLiteral(" 下記ﾌｧｲﾙを変換しました。")));
    EXPECT_EQ(history.mid(1, 3), QStringList({"\ta.png->a.pms", "\tcg01->cg01.pms", "\tc.bmp->c.pms"}));
    EXPECT_TRUE(history[4].endsWith(QStringLiteral(" 下記を作成しました。")));
    EXPECT_EQ(history[5], u'\t' + pmsDir + "CG_GA.ALD");

    // Returning 0 closes the history window, and exhausted() confirms that the handler was used.
    seam->onModal([](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("History"));
        EXPECT_EQ(form.size(), QSize(400, 271));
        EXPECT_TRUE(static_cast<THistoryForm1 &>(form).Memo1->toPlainText().contains("\tcg01->cg01.pms"));
        return 0;
    });
    main->SpeedButton4Click();
    EXPECT_TRUE(seam->exhausted());
}

// An 8-bit bitmap is followed by a 24-bit picture. The second PMS file is 24-bit, so nothing of
// the first row's bitmap carries over, and both keep their pixels.
TEST_F(PixaBuild, EachRowStartsFromANewBitmap)
{
    useCopyingSaver();
    QImage eight = pluginfolder::gradient(5, 5).convertToFormat(QImage::Format_Indexed8);
    eight.save(pictures + "eight.bmp");
    const QString png = picture(QStringLiteral("after.png"), 7, 3);
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", pmsDir);
    open();
    checkAll({"eight.bmp", "after.png"});
    main->BitBtn1->click();
    EXPECT_EQ(bitCountOf(pmsDir + "eight.pms"), 8);
    EXPECT_EQ(bitCountOf(pmsDir + "after.pms"), 24);
    EXPECT_EQ(QImage(pmsDir + "eight.pms", "bmp").convertToFormat(QImage::Format_RGB32),
              eight.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(QImage(pmsDir + "after.pms", "bmp").convertToFormat(QImage::Format_RGB32), QImage(png));
}

// a.jpg and a.png both map to a.pms. a.png still reaches the saver, making three runs, but its
// result does not replace the first a.pms and the row is reported. Only converted rows reach
// PIXA.hed and History.txt.
TEST_F(PixaBuild, RowsWithoutAPmsFileAreNamedAndLeftOut)
{
    picture(QStringLiteral("a.jpg"), 6, 4, "jpeg");
    picture(QStringLiteral("a.png"));
    testenv::writeFile(pictures + "broken.png", "not a picture");
    picture(QStringLiteral("z.png"));
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", pmsDir);
    open();
    checkAll({"a.jpg", "a.png", "broken.png", "z.png"});
    main->BitBtn1->click();
    EXPECT_EQ(linesOf(pmsDir + "PIXA.hed"), QStringList({"1,a.pms", "1,z.pms", ""}));
    EXPECT_EQ(faketool::runs(log).size(), 3); // the broken picture never reaches the saver
    EXPECT_EQ(seam->messages().back().caption, QStringLiteral("警告"));
    EXPECT_EQ(lastMessage(), QStringLiteral("PMSファイルを作成しましたが、次のファイルは変換できませんでした。\n"
                                            "a.png: %1a.pms が既にあります\n"
                                            "broken.png: 画像を読み込めません").arg(pmsDir));
    const QStringList history = linesOf(appDir + "History.txt");
    EXPECT_EQ(history.mid(1), QStringList({"\ta.jpg->a.pms", "\tz.png->z.pms", ""}));
    // The folder keeps the first a.pms.
    EXPECT_TRUE(testenv::readFile(pmsDir + "a.pms").contains("a.bmp"));
}

// A saver that makes no PMS file is told in its own words (code page 932, as
// the kit writes them).
TEST_F(PixaBuild, ASaverThatMakesNoPmsFileIsToldInItsOwnWords)
{
    picture(QStringLiteral("a.png"));
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", pmsDir);
    const QString words = appDir + "words.txt";
    // The fake saver's error output is this text in code page 932; the message shows it decoded,
    // with the CR LF dropped.
    testenv::writeFile(words, cp932::encode("PMSS: 画像 \"a.bmp\" は大きすぎます\r\n"));
    qputenv("FAKE_TOOL_STDERR", words.toUtf8());
    qunsetenv("FAKE_TOOL_EXT");
    open();
    check(main->CheckListBox1, "a.png");
    main->BitBtn1->click();
    // Cleared right after the click, so later tests get a saver that reports nothing.
    qunsetenv("FAKE_TOOL_STDERR");
    EXPECT_EQ(lastMessage(), QStringLiteral("PMSファイルは作成できませんでした。次のファイルを変換できませんでした。\n"
                                            "a.png: PMSS: 画像 \"a.bmp\" は大きすぎます"));
}

// Archive members that a hostile plug-in lies about, hands over in a block
// it can cut, or crashes on: each is named and left out, the others convert.
TEST_F(PixaBuild, APluginThatFailsOnARowCostsThatRowOnly)
{
    // hostile.spi links to the test plug-in, and the word after "HOSTILE" in each member selects
    // how it misbehaves.
    QFile::link(pluginfolder::test(QStringLiteral("hostile")), appDir + QStringLiteral("hostile.spi"));
    const QString members = testenv::freshFolder(QStringLiteral("members")) + QStringLiteral("/");
    pluginfolder::gradient(5, 3).save(members + "a.png", "png");
    pluginfolder::gradient(4, 2).save(members + "z.png", "png");
    const QStringList bad{"bisize.hostile", "forged-bisize.hostile", "shrink.hostile", "crash.hostile"};
    QList<std::pair<QString, QString>> inZip{{"a.png", members + "a.png"}};
    for (const QString &name : bad) {
        // section(u'.', 0, 0) keeps the part before the first dot, so "forged-bisize.hostile"
        // writes "HOSTILE forged-bisize".
        testenv::writeFile(members + name, "HOSTILE " + name.section(u'.', 0, 0).toUtf8());
        inZip.append({name, members + name});
    }
    inZip.append({"z.png", members + "z.png"});
    pluginfolder::makeZip(pictures + "set.zip", inZip);
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", pmsDir);
    open();
    doubleClick(main->CheckListBox1, QStringLiteral("set.zip"));
    // The six rows are a.png, the four bad members and z.png.
    ASSERT_EQ(main->CheckListBox2->count(), 6);
    for (int i = 0; i < main->CheckListBox2->count(); ++i)
        main->CheckListBox2->item(i)->setCheckState(Qt::Checked);
    main->BitBtn1->click();
    EXPECT_EQ(linesOf(pmsDir + "PIXA.hed"), QStringList({"1,a.pms", "1,z.pms", ""}));
    QString expected = QStringLiteral("PMSファイルを作成しましたが、次のファイルは変換できませんでした。");
    // Crashing members get a message of their own; the three that hand back bad data share
    // another.
    for (const QString &name : bad)
        expected += QStringLiteral("\n%1: プラグイン \"hostile.spi\" が \"%1\" %2").arg(name,
            name.startsWith(QLatin1String("crash")) ? QStringLiteral("の処理中に異常終了しました。")
                                                    : QStringLiteral("の画像として正しくないデータを返しました。"));
    EXPECT_EQ(lastMessage(), expected);
    EXPECT_EQ(linesOf(appDir + "History.txt").mid(1), QStringList({"\ta.png->a.pms", "\tz.png->z.pms", ""}));
}

// A plug-in that hangs on one row is not asked again in the same
// conversion; the closing message says so once.
TEST_F(PixaBuild, APluginThatHungIsNotAskedAgainInTheSameConversion)
{
    QFile::link(pluginfolder::test(QStringLiteral("hostile")), appDir + QStringLiteral("hostile.spi"));
    const QString members = testenv::freshFolder(QStringLiteral("members")) + QStringLiteral("/");
    pluginfolder::gradient(5, 3).save(members + "a.png", "png");
    for (const char *name : {"h1.hostile", "h2.hostile"})
        testenv::writeFile(members + name, "HOSTILE hang");
    pluginfolder::makeZip(pictures + "set.zip", {{"h1.hostile", members + "h1.hostile"},
                                                 {"h2.hostile", members + "h2.hostile"},
                                                 {"a.png", members + "a.png"}});
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", pmsDir);
    open();
    // A 500 ms timeout ends the wait on h1.hostile quickly. h2.hostile is then not given to the
    // plug-in and is reported only as unreadable, and a closing line names the plug-in once.
    susie->helper().setTimeoutMs(500);
    doubleClick(main->CheckListBox1, QStringLiteral("set.zip"));
    ASSERT_EQ(main->CheckListBox2->count(), 3);
    for (int i = 0; i < main->CheckListBox2->count(); ++i)
        main->CheckListBox2->item(i)->setCheckState(Qt::Checked);
    main->BitBtn1->click();
    EXPECT_EQ(linesOf(pmsDir + "PIXA.hed"), QStringList({"1,a.pms", ""}));
    EXPECT_EQ(lastMessage(), QStringLiteral("PMSファイルを作成しましたが、次のファイルは変換できませんでした。\n"
                                            "h1.hostile: プラグイン \"hostile.spi\" が \"h1.hostile\" の処理中に応答しなくなりました。\n"
                                            "h2.hostile: 画像を読み込めません\n"
                                            "プラグイン \"hostile.spi\" は応答しなくなったため、以後の画像には使いませんでした。"));
    // Outside a conversion the plug-in is asked again.
    Bitmap bitmap;
    // Outside a conversion the direct call asks the plug-in again, and its failure comes as
    // PluginError.
    EXPECT_THROW(susie->ExtractPicture(pictures + "set.zip", "h2.hostile", susie->Arc[1].Position,
                                       susie->Arc[1].Size, bitmap), PluginError);
}

// With nothing checked and no PMS file, each button warns and stops. No file lands in the PMS
// folder, no history is written, and no tool runs, so there is no log.
TEST_F(PixaBuild, NothingToDoGivesTheWarningsAndWritesNothing)
{
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", pmsDir);
    SettingsFile(appDir).writeText("PIXA", "ALD_FILE", pmsDir + "CG_GA.ALD");
    open();
    main->BitBtn1Click();
    main->BitBtn2Click();
    ASSERT_EQ(seam->messages().size(), 2u);
    EXPECT_EQ(seam->messages()[0].text, QStringLiteral("ファイルが選択されていません。"));
    EXPECT_EQ(seam->messages()[1].text, QStringLiteral("PMSファイルが作成されていません。"));
    for (const auto &message : seam->messages()) {
        EXPECT_EQ(message.caption, QStringLiteral("警告"));
        EXPECT_EQ(message.icon, ui::Icon::Warning);
    }
    EXPECT_TRUE(QDir(pmsDir).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(appDir + "History.txt"));
    EXPECT_FALSE(QFileInfo::exists(log));
}

// Both tools point at paths that do not exist, and the existing PIXA.hed lets the archive step get
// as far as starting the linker. Each click runs under ui::guarded, and the errors come out as the
// two messages counted below, leaving no history, header or work file.
TEST_F(PixaBuild, ToolsThatCannotStartAreNamed)
{
    picture(QStringLiteral("a.png"));
    const QString missing = appDir + QStringLiteral("kit/none");
    SettingsFile settings(appDir);
    settings.writeText("VESK", "Pmss", missing);
    settings.writeText("VESK", "Link", missing + "-link");
    settings.writeText("PIXA", "PMS_DIR", pmsDir);
    settings.writeText("PIXA", "ALD_FILE", pmsDir + "CG_GA.ALD");
    testenv::writeFile(pmsDir + "PIXA.hed", "1,old.pms\r\n");
    open();
    check(main->CheckListBox1, "a.png");
    ui::guarded([&] { main->BitBtn1Click(); });
    ui::guarded([&] { main->BitBtn2Click(); });
    ASSERT_EQ(seam->messages().size(), 2u);
    EXPECT_TRUE(seam->messages()[0].text.contains(QStringLiteral("PMS保存プログラム \"%1\" を起動できません").arg(missing)));
    EXPECT_TRUE(seam->messages()[1].text.contains(QStringLiteral("リンカ \"%1\" を起動できません").arg(missing + "-link")));
    EXPECT_EQ(seam->messages()[1].icon, ui::Icon::Error);
    EXPECT_FALSE(QFileInfo::exists(appDir + "History.txt"));
    EXPECT_FALSE(QFileInfo::exists(appDir + "PIXA_DIR.HED"));
    EXPECT_TRUE(QDir(tempDir).entryList(QDir::Files).isEmpty());
}

// Each button needs its own tool configured and its own field filled. Typing into the fields
// stores them in PmsDir and AldFile and enables each button by its tool alone.
TEST_F(PixaBuild, ButtonsAreEnabledByTheirFieldAndTool)
{
    struct Case
    {
        bool pmss, link;
        const char *edit1, *edit2;
        bool bitBtn1, bitBtn2;
    } cases[] = {
        {true, true, "/p/", "/a.ALD", true, true},
        {false, true, "/p/", "/a.ALD", false, true},
        {true, false, "/p/", "/a.ALD", true, false},
        {true, true, "", "", false, false},
    };
    for (const Case &c : cases) {
        SettingsFile settings(appDir);
        // An empty string leaves the tool unset, which disables that tool's button.
        settings.writeText("VESK", "Pmss", c.pmss ? pmss : QString());
        settings.writeText("VESK", "Link", c.link ? linker : QString());
        settings.writeText("PIXA", "PMS_DIR", c.edit1);
        settings.writeText("PIXA", "ALD_FILE", c.edit2);
        open();
        EXPECT_EQ(main->BitBtn1->isEnabled(), c.bitBtn1) << c.edit1;
        EXPECT_EQ(main->BitBtn2->isEnabled(), c.bitBtn2) << c.edit2;
        main->Edit1->setText("/typed/");
        main->Edit2->setText("/typed.ALD");
        EXPECT_EQ(main->BitBtn1->isEnabled(), c.pmss);
        EXPECT_EQ(main->BitBtn2->isEnabled(), c.link);
        EXPECT_EQ(main->PmsDir, QStringLiteral("/typed/"));
        EXPECT_EQ(main->AldFile, QStringLiteral("/typed.ALD"));
    }
}

// A chosen "CG.ALD" becomes "CG_GA.ALD", names already ending in "_ga" or "_Ga" are kept as
// chosen, and a cancelled dialog keeps the last choice. A chosen PMS folder gets a trailing
// separator.
TEST_F(PixaBuild, ChoosingTheFolderAndTheArchive)
{
    open();
    struct Case
    {
        std::optional<QString> chosen;
        QString edit2;
    } cases[] = {
        {"/game/CG.ALD", "/game/CG_GA.ALD"},
        {"/game/CG_ga.ALD", "/game/CG_ga.ALD"},
        {"/game/CG_Ga.ALD", "/game/CG_Ga.ALD"},
        {std::nullopt, "/game/CG_Ga.ALD"},
    };
    for (const Case &c : cases) {
        seam->choose(c.chosen);
        main->Button2Click();
        EXPECT_EQ(main->Edit2->text(), c.edit2);
        EXPECT_EQ(main->AldFile, c.edit2);
    }
    // The first dialog is the archive one, with the filter text and the extra "|ALD" that the seam
    // recorded.
    EXPECT_EQ(seam->calls()[0].text, QStringLiteral("ALDファイル(*.ALD) (*.ALD)"));
    EXPECT_EQ(seam->calls()[0].extra, QStringLiteral("|ALD"));
    seam->choose(QStringLiteral("/work/pms"));
    main->Button1Click();
    EXPECT_EQ(main->Edit1->text(), QStringLiteral("/work/pms/"));
    EXPECT_EQ(main->PmsDir, QStringLiteral("/work/pms/"));
}

// The header on disk is spelled "pixa.HED" and is still found. The list takes its name from the
// typed archive, giving "CG.txt".
TEST_F(PixaBuild, ATypedArchivePathGivesItsOwnLinkList)
{
    testenv::writeFile(pmsDir + "pixa.HED", "1,a.pms\r\n");
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", pmsDir);
    open();
    main->Edit2->setText(pmsDir + "CG.ALD");
    main->BitBtn2Click();
    EXPECT_EQ(linesOf(pmsDir + "CG.txt"), QStringList({"CGリンク番号", "1=a.pms", ""}));
    // The linker is told the header's name as it is on disk.
    EXPECT_EQ(linkerHeaders(log)[0][1], pmsDir + "pixa.HED");
}

// A folder typed without its trailing separator still receives the PMS and header files, and
// nothing named after the folder appears beside it in the parent.
TEST_F(PixaBuild, APmsFolderTypedWithoutItsSeparatorIsTheFolder)
{
    picture(QStringLiteral("a.png"));
    open();
    check(main->CheckListBox1, "a.png");
    main->Edit1->setText(pmsDir.chopped(1));
    main->BitBtn1->click();
    EXPECT_TRUE(QFileInfo::exists(pmsDir + "a.pms"));
    EXPECT_TRUE(QFileInfo::exists(pmsDir + "PIXA.hed"));
    const QString parent = QFileInfo(pmsDir.chopped(1)).path();
    // Files only, so the folder itself does not match its own name pattern.
    EXPECT_EQ(QDir(parent).entryList({QFileInfo(pmsDir.chopped(1)).fileName() + "*"}, QDir::Files), QStringList());
}

TEST_F(PixaBuild, APmsSaverThatDoesNotEndIsStoppedWithTheWaitWindowsButton)
{
    picture(QStringLiteral("a.png"));
    picture(QStringLiteral("b.png"));
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", pmsDir);
    // The fake saver waits for a file that never comes.
    qputenv("FAKE_TOOL_WAIT_FOR", (pmsDir + "never").toUtf8());
    open();
    checkAll({"a.png", "b.png"});
    QString shown;
    seam->onModal([&](QDialog &form) {
        auto &window = static_cast<ToolWaitWindow &>(form);
        shown = window.Label1->text();
        EXPECT_EQ(window.Button1->text(), QStringLiteral("中止"));
        // Clicking the button inside the handler stops the saver, and returning Rejected closes
        // the modal loop.
        window.Button1->click();
        return int(QDialog::Rejected);
    });
    main->BitBtn1->click();
    qunsetenv("FAKE_TOOL_WAIT_FOR");

    EXPECT_EQ(shown, QStringLiteral("PMS保存プログラムの終了を待っています。\na.png"));
    EXPECT_TRUE(seam->exhausted()); // b.png never reached the saver
    EXPECT_EQ(lastMessage(), QStringLiteral("PMSファイルは作成できませんでした。次のファイルを変換できませんでした。\n"
                                            "a.png: PMS保存プログラムを中止しました\n"
                                            "b.png: 中止したため変換していません"));
    EXPECT_FALSE(QFileInfo::exists(log)); // the saver was ended before it wrote anything
    EXPECT_TRUE(QDir(tempDir).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pmsDir + "PIXA.hed")); // nothing made, nothing claimed
}

// A BMP file as long as its header says.
bool wholeBmp(const QString &path)
{
    const QByteArray bytes = testenv::readFile(path);
    // A cut file fails here: it must be longer than 54 bytes, the file header plus a 40-byte info
    // header, and its size field at offset 2 must equal its real length.
    return bytes.size() > 54 && qFromLittleEndian<quint32>(bytes.constData() + 2) == quint32(bytes.size());
}

// Runs the test that calls it again in a mount namespace of its own (through
// a user namespace, so that no privilege is needed), with a tmpfs of the
// given size mounted on a fresh folder; true in that inner run, which finds
// the folder in VESK_SMALL_DISK.
bool inSmallDisk(const char *size)
{
    // In the inner run the variable holds the mounted folder, so the caller goes on with its test
    // body.
    if (qEnvironmentVariableIsSet("VESK_SMALL_DISK"))
        return true;
    const QString folder = testenv::freshFolder(QStringLiteral("small disk"));
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess inner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESK_SMALL_DISK"), folder);
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    // unshare maps the user to root in a new user namespace, so mount works without privilege. The
    // values reach sh as $1 to $4, after "sh" fills $0, so none of them is read as script. exec
    // then puts this same binary, filtered to the current test, in the shell's place.
    inner.start(QStringLiteral("unshare"),
                QStringList{"--user", "--map-root-user", "--mount", "sh", "-c",
                            "mount -t tmpfs -o size=\"$1\" tmpfs \"$2\" && exec \"$3\" --gtest_filter=\"$4\"",
                            "sh", QLatin1String(size), folder, QCoreApplication::applicationFilePath(),
                            QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name())});
    EXPECT_TRUE(inner.waitForFinished(120000));
    const QByteArray said = inner.readAll();
    EXPECT_EQ(inner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(inner.exitCode(), 0) << said.toStdString();
    // Exit code 0 alone would also follow a skipped or filtered-out run, so the output must show
    // one passed test.
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
    // false tells the outer run to end its body, since the inner run's checks stand in for it.
    return false;
}

// A PMS folder on another file system that fills up: a PMS file that does not
// fit never appears under its name, half or empty, and the message says why.
TEST_F(PixaBuild, APmsFolderThatFillsUpGetsOnlyWholeFilesAndSaysSo)
{
    // The outer run returns here once the inner run, on a 512 KB tmpfs, has done the work.
    if (!inSmallDisk("512k"))
        return;
    const QString smallDisk = qEnvironmentVariable("VESK_SMALL_DISK") + u'/';
    useCopyingSaver();
    // Each picture's PMS file, a copy of its work file, takes 270 KB or more.
    for (const char *name : {"a.png", "b.png", "c.png"})
        picture(QLatin1String(name), 300, 300);
    SettingsFile(appDir).writeText("PIXA", "PMS_DIR", smallDisk);
    open();
    checkAll({"a.png", "b.png", "c.png"});
    main->BitBtn1->click();

    // Hidden names are listed too, so no partial PMS file or temporary may remain. Only a.pms
    // fits, because two files of 270 KB or more exceed 512 KB.
    EXPECT_EQ(QDir(smallDisk).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({"PIXA.hed", "a.pms"}));
    EXPECT_TRUE(wholeBmp(smallDisk + "a.pms"));
    EXPECT_EQ(linesOf(smallDisk + "PIXA.hed"), QStringList({"1,a.pms", ""}));
    QString expected = QStringLiteral("PMSファイルを作成しましたが、次のファイルは変換できませんでした。");
    for (const char *name : {"b", "c"})
        expected += QStringLiteral("\n%1.png: ファイル \"%2%1.pms\" に書き込めません: ディスクに空きがありません")
                        .arg(QLatin1String(name), smallDisk);
    EXPECT_EQ(lastMessage(), expected);

    // Full from the start: no success is claimed, and the next run converts
    // what did not fit once there is room.
    testenv::writeFile(smallDisk + "filler", QByteArray(200 * 1024, 'x'));
    main->BitBtn1->click();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("PMSファイルは作成できませんでした。"))) << lastMessage().toStdString();
    EXPECT_EQ(linesOf(smallDisk + "PIXA.hed"), QStringList({"1,a.pms", ""}));
    // Freeing the space and leaving only b.png checked lets b.pms be written whole.
    QFile::remove(smallDisk + "filler");
    QFile::remove(smallDisk + "a.pms");
    check(main->CheckListBox1, "a.png", false);
    check(main->CheckListBox1, "c.png", false);
    main->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("PMSファイルを作成しました。"));
    EXPECT_TRUE(wholeBmp(smallDisk + "b.pms"));
}

} // namespace
