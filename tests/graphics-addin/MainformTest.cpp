// PIXA's main window: its controls, the picture choice, the preview, the
// About box and leaving.
#include "NamedControls.h"
#include "Abortform.h"
#include "DriveBox.h"
#include "FileListBox.h"
#include "FolderTree.h"
#include "PixaWindow.h"
#include "Registry.h"
#include "TagWord.h"
#include "Viewform.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using pluginfolder::zipOf;

TEST(PixaStart, WithoutTheExactTagWordNothingShowsAndTheExitCodeIs0)
{
    const QString program = QStringLiteral(PIXA_SHIPPED_PLUGINS "/PIXA.exp");
    // Four argument lists that lack the exact tag word: none at all, an unrelated word, the tag
    // word with a trailing blank, and the tag word followed by a second argument; each run must
    // end within 20 seconds with a normal exit and code 0.
    const QStringList cases[] = {{}, {QStringLiteral("addin")}, {QLatin1String(kTagWord) + u' '},
                                 {QLatin1String(kTagWord), QStringLiteral("x")}};
    for (const QStringList &arguments : cases) {
        QProcess pixa;
        pixa.start(program, arguments);
        // The arguments joined with bars go into the failure message, so a timeout names the case
        // that hung; ASSERT stops there because the exit status and code of a process still
        // running mean nothing.
        ASSERT_TRUE(pixa.waitForFinished(20000)) << arguments.join(u'|').toStdString();
        EXPECT_EQ(pixa.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pixa.exitCode(), 0);
    }
    // With the tag word (blanks and tabs in front do not count) it stays up
    // with its window until it is closed.
    QProcess pixa;
    pixa.start(program, {QStringLiteral("\t ") + QLatin1String(kTagWord)});
    // Still running after three seconds counts as staying up; the process is then killed and
    // waited for, so it does not outlive the test.
    EXPECT_FALSE(pixa.waitForFinished(3000));
    pixa.kill();
    pixa.waitForFinished();
}

TEST_F(PixaWindow, ControlsCaptionsAndHints)
{
    open();
    struct Control
    {
        QString text, hint;
        QString actualText, actualHint;
    };
    // A control that has only a caption or only a hint passes "" as both expected and actual for
    // the other column, so that comparison always holds and checks nothing.
    const Control controls[] = {
        {"X", "終了", main->SpeedButton1->text(), main->SpeedButton1->toolTip()},
        {"Abort", "Abort", main->SpeedButton2->text(), main->SpeedButton2->toolTip()},
        {"履歴", "過去にPMS及びALDファイルを作成した履歴", main->SpeedButton4->text(), main->SpeedButton4->toolTip()},
        {"すべての選択解除", "チェックされたものをすべて消します", main->SpeedButton3->text(), main->SpeedButton3->toolTip()},
        {"使用する画像", "", main->GroupBox1->title(), main->GroupBox1->toolTip()},
        {"", "チェックボックスOnでリストに追加。ダブルクリックで画像を閲覧　or アーカーブ展開", "", main->CheckListBox1->toolTip()},
        {"", "チェックされた項目", "", main->ListView3->toolTip()},
        {"PMS保存先", "", main->Label1->text(), ""},
        {"", "PMSファイルを作成するフォルダ", "", main->Edit1->toolTip()},
        {"作成", "PMSを作成", main->BitBtn1->text(), main->BitBtn1->toolTip()},
        {"ALD作成先", "", main->Label2->text(), ""},
        {"", "ALDファイルを作成する場所", "", main->Edit2->toolTip()},
        {"作成", "ALDを作成", main->BitBtn2->text(), main->BitBtn2->toolTip()},
        {"...", "", main->Button1->text(), ""},
        {"...", "", main->Button2->text(), ""},
    };
    for (const Control &c : controls) {
        EXPECT_EQ(c.actualText, c.text);
        EXPECT_EQ(c.actualHint, c.hint);
    }
    EXPECT_EQ(main->windowTitle(), QStringLiteral("PIXA"));
    // None of the close button, system menu or minimise and maximise hints may be set on the main
    // window.
    EXPECT_FALSE(main->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint
                                        | Qt::WindowMinMaxButtonsHint));
    EXPECT_TRUE(main->SpeedButton1->font().bold());
    EXPECT_EQ(main->PageControl1->tabText(0), QStringLiteral("FileName"));
    EXPECT_EQ(main->PageControl1->tabText(1), QStringLiteral("Arc-File"));
    EXPECT_EQ(main->PageControl1->tabText(2), QStringLiteral("CheckList"));
    EXPECT_EQ(main->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(main->ListView3->isHeaderHidden());
    // Only the first column of ListView3 stays visible; columns 1 to 4 and the header are hidden.
    for (int column = 1; column < 5; ++column)
        EXPECT_TRUE(main->ListView3->isColumnHidden(column));
    EXPECT_EQ(main->ProgressBar1->maximum(), 100);
    EXPECT_TRUE(main->FileListBox1->isHidden());
    EXPECT_EQ(main->DriveComboBox1->itemText(0), QStringLiteral("/"));
    // The file-type box offers the plug-ins' pictures first.
    EXPECT_EQ(main->FilterComboBox1->itemText(0), QStringLiteral("すべての画像File"));
    EXPECT_EQ(main->FilterComboBox1->itemText(1), QStringLiteral("すべてのFile(*.*)"));
    // The ZIP entry must be the last item of the filter box, after the plug-ins' own formats.
    EXPECT_EQ(main->FilterComboBox1->findText(QStringLiteral("ZIP書庫")), main->FilterComboBox1->count() - 1);

    // A fixed 560 by 480 size before the grab gives the screenshot saved in the test home folder a
    // known size.
    main->resize(560, 480);
    main->grab().save(testenv::home() + QStringLiteral("/pixa-main.png"));
}

TEST_F(PixaWindow, PluginsComeFromTheRegistryKeyWhenItNamesAFolder)
{
    const QString folder = pluginfolder::make({{"star", pluginfolder::test(QStringLiteral("star"))}});
    // The value is written with an empty name under a current-user key and names a folder holding
    // only the "star" test plug-in; the whole parent key is removed right after open, before the
    // check.
    registry::Key::create(registry::Root::CurrentUser, QStringLiteral("Software\\Kelvoran\\Susie\\InstallRoot"))
        .writeString(QString(), folder);
    open();
    registry::Key::remove(registry::Root::CurrentUser, QStringLiteral("Software\\Kelvoran"));
    // The folder is joined to the file name with no separator, so the expected path only matches
    // if pluginfolder::make returns the folder with a trailing separator.
    EXPECT_EQ(susie->Plugins, QStringList{folder + QStringLiteral("star.spi")});
}

// Plug-ins that crash or hang while they are loaded or asked for their
// formats are named in one message and left out; the others stay.
TEST_F(PixaWindow, PluginsThatFailAtStartAreNamedAndTheOthersRemain)
{
    // Each linked test plug-in fails at a different stage: crashing or hanging either while
    // loading or while asked for its formats.
    for (const char *kind : {"crashes-on-load", "hangs-on-load", "crashes-in-info", "hangs-in-info"})
        QFile::link(pluginfolder::test(QLatin1String(kind)), appDir + QLatin1String(kind) + ".spi");
    open();
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].caption, QStringLiteral("警告"));
    // One heading line, then one line per failed plug-in with its reason, in the same order as the
    // loop above.
    EXPECT_EQ(seam->messages()[0].text, QStringLiteral("次のプラグインは異常終了したか応答しなかったため、使いません。\n"
                                                       "crashes-on-load.spi: 読み込み中に異常終了しました\n"
                                                       "hangs-on-load.spi: 読み込み中に応答しなくなりました\n"
                                                       "crashes-in-info.spi: 形式の問い合わせ中に異常終了しました\n"
                                                       "hangs-in-info.spi: 形式の問い合わせ中に応答しなくなりました"));
    // Only the two regular plug-ins remain, and the filter box still holds more than three
    // entries, so at least one format beyond the all-pictures, all-files and ZIP entries survives.
    EXPECT_EQ(susie->Plugins, QStringList({appDir + "qtimage.spi", appDir + "zip.spi"}));
    EXPECT_GT(main->FilterComboBox1->count(), 3);
    picture(QStringLiteral("a.png"));
    Bitmap bitmap;
    // A picture made after start still opens with code 0 through the remaining plug-ins.
    EXPECT_EQ(susie->OpenPicture(pictures + "a.png", bitmap), 0);
}

// A plug-in that crashes whenever it is asked whether it takes a file comes
// first: it is named once and dropped, and the plug-ins after it read the
// pictures.
TEST_F(PixaWindow, APluginThatCrashesWhenAskedIsDroppedOnceAndTheOthersRead)
{
    QFile::link(pluginfolder::test(QStringLiteral("crashes-in-is-supported")),
                appDir + QStringLiteral("crashes-in-is-supported.spi"));
    picture(QStringLiteral("a.png"));
    picture(QStringLiteral("b.png"));
    open();
    // The crashing plug-in must be first in the list, so it is asked before any plug-in that can
    // read the files.
    ASSERT_EQ(susie->Plugins.first(), appDir + "crashes-in-is-supported.spi");
    check(main->CheckListBox1, "a.png");
    check(main->CheckListBox1, "b.png");
    // Both ticks still become rows even though the first plug-in crashed on the first file.
    EXPECT_EQ(captions(), QStringList({"a.png", "b.png"}));
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(seam->messages()[0].text, QStringLiteral("次のプラグインはファイルの判定中に異常終了したため、以後使いません。\n"
                                                       "crashes-in-is-supported.spi"));
    // The start count of the helper is taken before one more read; an equal count afterwards shows
    // the dropped plug-in is no longer involved.
    const int helpers = susie->helper().starts();
    Bitmap bitmap;
    EXPECT_EQ(susie->OpenPicture(pictures + "b.png", bitmap), 0);
    // Six by four is the size picture() gives when no size is passed, so the right pixels were
    // read.
    EXPECT_EQ(bitmap.image.size(), QSize(6, 4));
    EXPECT_EQ(susie->helper().starts(), helpers); // never asked again
}

// A plug-in that takes a picture and answers success with nothing to draw:
// the tick is refused at once, naming the plug-in, rather than the row
// failing at conversion.
TEST_F(PixaWindow, APictureAPluginAnswersWithNothingIsRefusedWhenTicked)
{
    QFile::link(pluginfolder::test(QStringLiteral("accept-all")), appDir + QStringLiteral("accept-all.spi"));
    picture(QStringLiteral("a.png"));
    open();
    ASSERT_EQ(susie->Plugins.first(), appDir + "accept-all.spi");
    check(main->CheckListBox1, "a.png");
    // The refused tick leaves no row, the box unchecked again, and a single message naming both
    // the plug-in and the file.
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_EQ(item(main->CheckListBox1, "a.png")->checkState(), Qt::Unchecked);
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].text, QStringLiteral("プラグイン \"accept-all.spi\" は \"a.png\" を読めると答えましたが、"
                                                       "画像を返しませんでした。リストに加えません。"));
}

// Installed, PIXA keeps its settings and history in the user's settings
// folder and still finds the plug-ins beside its program.
TEST_F(PixaWindow, InstalledItKeepsItsFilesInTheUsersFolderAndThePluginsInItsOwn)
{
    const QString userFolder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vesk/");
    // The user folder is cleared first so files from an earlier run cannot satisfy the checks.
    QDir(userFolder).removeRecursively();
    // The marker file beside the program switches PIXA to keeping its files per user.
    testenv::writeFile(appDir + QStringLiteral("settings-per-user"), "installed\n");
    QDir().mkpath(userFolder);
    SettingsFile(userFolder).writeText(QStringLiteral("PIXA"), QStringLiteral("ALD_FILE"), QStringLiteral("/g/CG_GA.ALD"));
    // The program folder's Vesk.ini is read before start so that, after leaving, it can be shown
    // unchanged.
    const QByteArray programSettings = testenv::readFile(appDir + QStringLiteral("Vesk.ini"));
    open();
    // AppDir reports the user folder while plug-in paths still start with the program folder.
    EXPECT_EQ(main->AppDir, userFolder);
    EXPECT_EQ(main->Edit2->text(), QStringLiteral("/g/CG_GA.ALD"));
    EXPECT_EQ(susie->Plugins, QStringList({appDir + "qtimage.spi", appDir + "zip.spi"}));
    main->Edit2->setText(QStringLiteral("/g/NEW_GA.ALD"));
    // Leaving through the exit button writes the new ALD path to the user folder only.
    main->SpeedButton1Click();
    EXPECT_EQ(SettingsFile(userFolder).readText(QStringLiteral("PIXA"), QStringLiteral("ALD_FILE")),
              QStringLiteral("/g/NEW_GA.ALD"));
    EXPECT_EQ(testenv::readFile(appDir + QStringLiteral("Vesk.ini")), programSettings);
    QDir(userFolder).removeRecursively();
}

TEST_F(PixaWindow, CheckingAndUncheckingFiles)
{
    picture(QStringLiteral("a.png"));
    picture(QStringLiteral("b.png"));
    QDir(pictures).mkdir(QStringLiteral("sub"));
    open();
    // The folder "sub" exists, yet only the two pictures are listed, so folders are not entries of
    // CheckListBox1.
    ASSERT_EQ(main->CheckListBox1->count(), 2);
    check(main->CheckListBox1, QStringLiteral("b.png"));
    check(main->CheckListBox1, QStringLiteral("a.png"));
    check(main->CheckListBox1, QStringLiteral("b.png"), false);
    check(main->CheckListBox1, QStringLiteral("b.png"));
    // Ticks go b, a, then b off and on again; the selection then holds a first and b second.
    const auto rows = main->selection();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].caption, QStringLiteral("a.png"));
    // The full path is the folder plus the name, so pictures must end with a separator.
    EXPECT_EQ(rows[0].fullPath, pictures + QStringLiteral("a.png"));
    EXPECT_EQ(rows[0].arcName, QString());
    EXPECT_EQ(rows[1].caption, QStringLiteral("b.png"));

    // Away and back: the marks come from the list.
    main->DirectoryListBox1->setFolder(pictures + QStringLiteral("sub"));
    EXPECT_EQ(main->CheckListBox1->count(), 0);
    // chopped(1) drops the trailing separator; the folder is set without it and a.png still comes
    // back ticked.
    main->DirectoryListBox1->setFolder(pictures.chopped(1));
    EXPECT_EQ(item(main->CheckListBox1, QStringLiteral("a.png"))->checkState(), Qt::Checked);

    // Emptying the list leaves the marks until the page is rebuilt.
    main->SpeedButton3Click();
    EXPECT_EQ(main->ListView3->topLevelItemCount(), 0);
    EXPECT_EQ(item(main->CheckListBox1, QStringLiteral("a.png"))->checkState(), Qt::Checked);
    main->FilterComboBox1->setCurrentIndex(1);
    EXPECT_EQ(item(main->CheckListBox1, QStringLiteral("a.png"))->checkState(), Qt::Unchecked);
}

TEST_F(PixaWindow, AtTheRootTheFolderIsNotDoubled)
{
    open(QStringLiteral("/"));
    // A hand-made checked entry for a file that does not exist shows the selection does not look
    // at the disk, and that the root and name are joined by one slash.
    auto *item = new QListWidgetItem(QStringLiteral("no-such-picture.png"), main->CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    ASSERT_EQ(main->selection().size(), 1);
    EXPECT_EQ(main->selection()[0].fullPath, QStringLiteral("/no-such-picture.png"));
}

TEST_F(PixaWindow, ArchivesAndTheirMembers)
{
    picture(QStringLiteral("m1.png"));
    picture(QStringLiteral("m2.png"));
    const QString zip = zipOf(pictures + QStringLiteral("cg.zip"), {QStringLiteral("m1.png"), QStringLiteral("m2.png")}, pictures);
    open();
    // Ticking the archive itself is refused: the box goes back to unchecked and adds nothing.
    check(main->CheckListBox1, QStringLiteral("cg.zip"));
    EXPECT_EQ(item(main->CheckListBox1, QStringLiteral("cg.zip"))->checkState(), Qt::Unchecked);
    EXPECT_TRUE(main->selection().isEmpty());

    // A double-click on the archive opens the Arc-File page, sets ArcFile and lists both members
    // in CheckListBox2.
    doubleClick(main->CheckListBox1, QStringLiteral("cg.zip"));
    EXPECT_EQ(main->PageControl1->currentIndex(), 1);
    EXPECT_EQ(main->ArcFile, zip);
    ASSERT_EQ(main->CheckListBox2->count(), 2);
    check(main->CheckListBox2, QStringLiteral("m2.png"));
    doubleClick(main->CheckListBox1, QStringLiteral("cg.zip")); // expanded again: marks gone
    check(main->CheckListBox2, QStringLiteral("m2.png"));
    check(main->CheckListBox1, QStringLiteral("m1.png")); // a plain file of the same name as a member
    const auto rows = main->selection();
    // Three ticks give three rows: m2.png ticked before and after the second expansion, and the
    // plain m1.png.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].caption, QStringLiteral("m2.png"));
    EXPECT_EQ(rows[0].arcName, zip);
    // A member row keeps only its name as fullPath, the archive in arcName, and the size and
    // position of the second archive entry.
    EXPECT_EQ(rows[0].fullPath, QStringLiteral("m2.png"));
    EXPECT_EQ(rows[0].size, susie->Arc[1].Size);
    EXPECT_EQ(rows[0].position, susie->Arc[1].Position);
    // Unticking m2.png once removes both its rows, while the plain file of the same name as the
    // other member stays.
    check(main->CheckListBox2, QStringLiteral("m2.png"), false);
    EXPECT_EQ(captions(), QStringList{QStringLiteral("m1.png")});
}

TEST_F(PixaWindow, PreviewSizes)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // A window system's frame: a title bar and thin borders.
    const QMargins frame(4, 28, 4, 4);
    struct Case
    {
        QSize picture;
        QMargins frame;
        QSize client;
    } cases[] = {
        {{10, 10}, {}, {32, 14}},
        {{100, 50}, frame, {104, 54}},
        {{screen.width() + 10, 20}, {}, {screen.width(), 24}},
        {{40, screen.height()}, {}, {44, screen.height()}},
        {{4000, 3000}, frame, {screen.width() - 8, screen.height() - 32}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TViewForm1::clientSizeFor(c.picture, screen, c.frame), c.client) << c.picture.width();

    picture(QStringLiteral("small.png"), 10, 10);
    open();
    QSize shown;
    QString caption;
    // The handler gets the preview dialog, records its size and title, saves a screenshot and
    // returns 0.
    seam->onModal([&](QDialog &form) {
        shown = form.size();
        caption = form.windowTitle();
        form.grab().save(testenv::home() + QStringLiteral("/pixa-preview.png"));
        return 0;
    });
    doubleClick(main->CheckListBox1, QStringLiteral("small.png"));
    // The small picture's preview matches the first worked case, and its title is the picture's
    // full path.
    EXPECT_EQ(shown, QSize(32, 14));
    EXPECT_EQ(caption, pictures + QStringLiteral("small.png"));

    // A picture larger than the screen: the window leaves room for its frame
    // and scrolls.
    picture(QStringLiteral("large.png"), 4000, 3000);
    open();
    seam->onModal([&](QDialog &form) {
        shown = form.size();
        return 0;
    });
    doubleClick(main->CheckListBox1, QStringLiteral("large.png"));
    EXPECT_LT(shown.width(), screen.width());
    EXPECT_LT(shown.height(), screen.height());
}

TEST_F(PixaWindow, TransparentPartsShowTheCheckerPattern)
{
    // A fully transparent 16 by 8 picture with one opaque red pixel at the top right.
    QImage picture(16, 8, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(15, 0, qRgba(255, 0, 0, 255));
    const QImage shown = overChecker(picture);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
    // Pixel 0 is white and pixel 8 is grey 204, so the pattern changes colour within those eight
    // pixels; the opaque red pixel comes through unchanged.
    EXPECT_EQ(shown.pixel(8, 0), qRgb(204, 204, 204));
    EXPECT_EQ(shown.pixel(15, 0), qRgb(255, 0, 0));
}

TEST_F(PixaWindow, AboutBoxAndHistoryButton)
{
    open();
    seam->onModal([](QDialog &form) {
        form.grab().save(testenv::home() + QStringLiteral("/pixa-about.png"));
        return 0;
    });
    // SpeedButton2Click opens AbortForm1; the history button shows nothing, so exactly one call
    // with caption "AbortForm1" and text "information" is recorded.
    main->SpeedButton2Click();
    main->SpeedButton4Click(); // no History.txt: nothing is shown
    ASSERT_EQ(seam->calls().size(), 1u);
    EXPECT_EQ(seam->calls()[0].caption, QStringLiteral("AbortForm1"));
    EXPECT_EQ(seam->calls()[0].text, QStringLiteral("information"));
}

TEST_F(PixaWindow, LeavingStoresTypedTextsAndUnloadsThePlugins)
{
    // Both ways out are tried: the exit button, and close() as the desktop would do it; each run
    // types a different PMS folder, so the second run proves the file is written again.
    for (bool fromDesktop : {false, true}) {
        open();
        main->Edit1->setText(QStringLiteral("/typed/pms/") + (fromDesktop ? "2" : "1"));
        main->Edit2->setText(QStringLiteral("/typed/CG.ALD"));
        if (fromDesktop)
            main->close();
        else
            main->SpeedButton1Click();
        EXPECT_FALSE(main->isVisible());
        // A plug-in count of 0 after leaving shows the plug-ins were unloaded on both paths.
        EXPECT_EQ(susie->PluginCount, 0);
        SettingsFile settings(appDir);
        // Typed without its final separator, the text is still a folder.
        EXPECT_EQ(settings.readText("PIXA", "PMS_DIR"), QStringLiteral("/typed/pms/") + (fromDesktop ? "2/" : "1/"));
        EXPECT_EQ(settings.readText("PIXA", "ALD_FILE"), QStringLiteral("/typed/CG.ALD"));
    }
    // Opening again loads the last stored folder, with its final separator, into both Edit1 and
    // PmsDir.
    open();
    EXPECT_EQ(main->Edit1->text(), QStringLiteral("/typed/pms/2/"));
    EXPECT_EQ(main->PmsDir, QStringLiteral("/typed/pms/2/"));
}

} // namespace

TEST_F(PixaWindow, EveryControlHasANameOfItsOwn)
{
    open();
    main->show();
    // Each tab page is made current in turn with the window shown; unnamedControls must find
    // nothing, and any names it does report go into the failure message one per line.
    for (int page = 0; page < main->PageControl1->count(); ++page) {
        main->PageControl1->setCurrentIndex(page);
        EXPECT_TRUE(unnamedControls(*main).isEmpty()) << unnamedControls(*main).join(u'\n').toStdString();
    }
}
