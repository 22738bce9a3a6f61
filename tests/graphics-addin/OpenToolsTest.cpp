// PIXA's PMS conversion and archive build with the suite's own PMS saver and
// linker, read back through the engine-format plug-ins.
#include "Codec.h"
#include "CutBitmaps.h"
#include "FileAttributes.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "HistoryFile.h"
#include "PixaWindow.h"
#include "Rgb565.h"
#include "SpiModule.h"

#include <QLineEdit>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QPushButton>
#include <QtEndian>

namespace {

// Replaces the base window's fake kit tools with the real PMS saver and linker from the build, so
// both buttons run end to end.
class PixaOpenTools : public PixaWindow
{
protected:
    // A fresh folder with a Japanese name, so the paths given to the linker and the plug-ins are
    // not plain ASCII.
    QString archive = testenv::freshFolder(QStringLiteral("ゲーム")) + QStringLiteral("/CG_GA.ALD");

    void SetUp() override
    {
        // Runs first so the Pmss and Link values below overwrite the fake tools the base fixture
        // wrote.
        PixaWindow::SetUp();
        // so that the built archive can be browsed as an author would
        for (const char *name : {"ald", "engine-pictures"})
            QFile::link(pluginfolder::shipped(QLatin1String(name)), appDir + QLatin1String(name) + ".spi");
        SettingsFile settings(appDir);
        settings.writeText(QStringLiteral("VESK"), QStringLiteral("Pmss"), QStringLiteral(VESK_BIN_DIR "/vesk-pmss"));
        settings.writeText(QStringLiteral("VESK"), QStringLiteral("Link"), QStringLiteral(VESK_BIN_DIR "/vesk-link"));
        // PMS_DIR and ALD_FILE point the window at the folder and archive that the checks later
        // read.
        settings.writeText(QStringLiteral("PIXA"), QStringLiteral("PMS_DIR"), pmsDir);
        settings.writeText(QStringLiteral("PIXA"), QStringLiteral("ALD_FILE"), archive);
    }
};

// What the picture should look like after the trip: an 8-bit picture keeps
// its colours, any other goes through the 16-bit PMS.
QImage asPmsKeepsIt(const QImage &picture)
{
    // The reference is always RGB32, so it compares equal in format with the decoded picture
    // converted the same way.
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // An Indexed8 source has at most 256 colours, which the 8-bit PMS holds exactly.
    if (picture.format() == QImage::Format_Indexed8)
        return image;
    // Every other source is rounded pixel by pixel through through565, as the 16-bit PMS stores
    // it.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, through565(image.pixel(x, y)));
    return image;
}

TEST_F(PixaOpenTools, ThePicturesComeBackFromTheArchivePixelForPixel)
{
    // Each row gives a file name, its expected PMS name, the pixels and the depth the engine
    // plug-in must report; the Japanese name and the 1x1 picture cover non-ASCII names and the
    // smallest size.
    const struct
    {
        QString caption, pms;
        QImage picture;
        int bitCount;
    } rows[] = {
        {"a.png", "a.pms", pluginfolder::gradient(6, 4), 24},
        {"背景.png", "背景.pms", pluginfolder::gradient(13, 7), 24},
        {"Eight.BMP", "Eight.pms", pluginfolder::gradient(9, 5).convertToFormat(QImage::Format_Indexed8), 8},
        {"1x1.png", "1x1.pms", pluginfolder::gradient(1, 1), 24},
    };
    for (const auto &row : rows)
        ASSERT_TRUE(row.picture.save(pictures + row.caption, row.bitCount == 8 ? "bmp" : "png"));
    // The files are written first, so the window's list already shows them.
    open();
    for (const auto &row : rows)
        check(main->CheckListBox1, row.caption);

    ASSERT_TRUE(main->BitBtn1->isEnabled());
    // BitBtn1 converts the checked pictures to PMS; only after that is BitBtn2, which links them
    // into the archive, checked as enabled.
    main->BitBtn1->click();
    ASSERT_EQ(lastMessage(), QStringLiteral("PMSファイルを作成しました。"));
    ASSERT_TRUE(main->BitBtn2->isEnabled());
    main->BitBtn2->click();
    ASSERT_EQ(lastMessage(), QStringLiteral("ALDファイルを作成しました。"));

    const SpiModule ald("ald");
    const SpiModule engine("engine-pictures");
    // The ald plug-in reads the archive without PIXA, and its members must come in the order of
    // the rows.
    const SpiModule::Listing listing = ald.archive(archive);
    ASSERT_EQ(listing.result, SPI_SUCCESS);
    ASSERT_EQ(listing.members.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto &row = rows[i];
        const SpiFileInfo &member = listing.members[i];
        SCOPED_TRACE(row.caption.toStdString());
        // The PMS the saver left in the PMS folder is the reference for the member's size and
        // bytes.
        const QByteArray pms = testenv::readFile(pmsDir + row.pms);
        EXPECT_EQ(QByteArray(member.filename), cp932::encode(row.pms));
        // Link numbers count from 1, so row 0 is member "1" and row 3 is member "4".
        EXPECT_EQ(QByteArray(member.path), QByteArray::number(qulonglong(i + 1))); // the CG link number
        EXPECT_EQ(member.filesize, uint32_t(pms.size()));
        const QByteArray bytes = ald.file(archive, member);
        EXPECT_EQ(bytes, pms);
        // A reader other than the saver must decode the PMS, at the depth of its source.
        const SpiModule::Decoded decoded = engine.picture(bytes);
        ASSERT_EQ(decoded.result, SPI_SUCCESS);
        EXPECT_EQ(decoded.bitCount, row.bitCount);
        EXPECT_EQ(decoded.image.convertToFormat(QImage::Format_RGB32), asPmsKeepsIt(row.picture));
    }
    // A successful build leaves no PIXA_DIR.HED in the program folder.
    EXPECT_FALSE(QFileInfo::exists(appDir + "PIXA_DIR.HED"));

    // Double-clicking the archive in its folder lists its members through the linked ald plug-in,
    // by PMS name and in link order.
    main->DirectoryListBox1->setFolder(QFileInfo(archive).path());
    doubleClick(main->CheckListBox1, QStringLiteral("CG_GA.ALD"));
    QStringList members;
    for (int i = 0; i < main->CheckListBox2->count(); ++i)
        members << main->CheckListBox2->item(i)->text();
    EXPECT_EQ(members, QStringList({"a.pms", "背景.pms", "Eight.pms", "1x1.pms"}));
}

// Every file under folder, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> found;
    // Hidden files are included and subfolders walked, so a file written anywhere under folder
    // shows up.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are full paths, so any file added, removed or changed makes two maps differ.
        found[path] = testenv::readFile(path);
    }
    return found;
}

TEST_F(PixaOpenTools, MemberNamesThatLeadOutOfTheWorkFolderWriteOnlyInsideIt)
{
    // The climbing-names test plug-in lists as members the lines of a CLIMBARC file, so member
    // names can be anything.
    QFile::link(pluginfolder::test(QStringLiteral("climbing-names")), appDir + "climbing-names.spi");
    const QString tempDir = files::tempDir();
    // Where "../../victim/" leads from the work folder, and the user's files there.
    const QString victim = QDir::cleanPath(tempDir + "../../victim") + u'/';
    // The victim folder is seeded with files of the names the conversion could produce, each
    // holding known text, so any write there changes the snapshot taken next.
    QDir().mkpath(victim);
    for (const char *name : {"VICTIM.bmp", "VICTIM.pms", "ABS.bmp", "ABS.pms", "BACK.pms"})
        testenv::writeFile(victim + name, QByteArray("the user's ") + name);
    const QMap<QString, QByteArray> before = filesUnder(victim);
    // Each member must become its PMS name inside the PMS folder: climbs with "/" and "\\", an
    // absolute path into the victim folder, a bare ".." that becomes "_.pms", and a climb through
    // a subfolder.
    const struct
    {
        QString member, pms;
    } cases[] = {
        {"../../victim/VICTIM.png", "VICTIM.pms"},
        {victim + "ABS.png", "ABS.pms"},
        {"..\\..\\victim\\BACK.png", "BACK.pms"},
        {"..", "_.pms"},
        {"sub/../../表.png", "表.pms"}, // 表's second byte is that of "\"
    };
    // A marker line, then one CP932-encoded member name per line.
    QByteArray archive = "CLIMBARC\n";
    for (const auto &c : cases)
        archive += cp932::encode(c.member) + '\n';
    testenv::writeFile(pictures + "members.climb", archive);
    open();
    // Index 1 shows every file, so the .climb file is listed.
    main->FilterComboBox1->setCurrentIndex(1); // every file
    doubleClick(main->CheckListBox1, QStringLiteral("members.climb"));
    for (const auto &c : cases)
        check(main->CheckListBox2, c.member);
    main->BitBtn1->click();

    EXPECT_EQ(lastMessage(), QStringLiteral("PMSファイルを作成しました。"));
    QStringList header;
    // Each case needs its PMS directly in the PMS folder, and the header lists them in case order
    // as "1," followed by the name.
    for (const auto &c : cases) {
        EXPECT_TRUE(QFileInfo(pmsDir + c.pms).isFile()) << c.pms.toStdString();
        header << "1," + c.pms;
    }
    EXPECT_EQ(header::readLines(pmsDir + "PIXA.hed"), header);
    // Nothing under the victim folder may be added, removed or changed.
    EXPECT_EQ(filesUnder(victim), before);
    // No work file may be left behind in the temporary folder.
    EXPECT_TRUE(QDir(tempDir).entryList(QDir::Files).isEmpty());
}

// Member names as a plug-in may hand them over: with control characters,
// which the history shows escaped, and with bytes that are no character of
// code page 932, which no header can name.
TEST_F(PixaOpenTools, MemberNamesWithControlsAreEscapedInTheHistoryAndThoseWithNoCharactersLeftOut)
{
    QFile::link(pluginfolder::test(QStringLiteral("climbing-names")), appDir + "climbing-names.spi");
    // Raw bytes: the first name holds a tab and an escape, the second a byte that is no CP932
    // character.
    const QByteArray members[] = {"tab\tand\x1b.png", "bad\x81.png", "ok.png"};
    QByteArray archive = "CLIMBARC\n";
    for (const QByteArray &member : members)
        archive += member + '\n';
    testenv::writeFile(pictures + "members.climb", archive);
    open();
    main->FilterComboBox1->setCurrentIndex(1); // every file
    doubleClick(main->CheckListBox1, QStringLiteral("members.climb"));
    // Items are found by their CP932-decoded names, as the window lists them.
    for (const QByteArray &member : members)
        check(main->CheckListBox2, cp932::decode(member));
    main->BitBtn1->click();

    // The refused member is named with its bad byte written as \x81.
    EXPECT_EQ(lastMessage(), QStringLiteral("PMSファイルを作成しましたが、次のファイルは変換できませんでした。\n"
                                            "bad\\x81.png: 名前に Shift-JIS (コードページ 932) で書けない文字があります"));
    // Controls become '_' in the PMS name, so "tab\tand\x1b.png" gives "tab_and_.pms"; the refused
    // member gets no header line.
    EXPECT_EQ(header::readLines(pmsDir + "PIXA.hed"), QStringList({"1,tab_and_.pms", "1,ok.pms"}));
    const QStringList history = history::read(appDir)->split("\r\n");
    // After the first line, each conversion is a tab, the source name with controls written as
    // \x09 or \x1B, "->" and the PMS name; the last empty item comes from the trailing CR LF.
    EXPECT_EQ(history.mid(1), QStringList({"\ttab\\x09and\\x1B.png->tab_and_.pms", "\tok.png->ok.pms", ""}));
}

// The largest picture the host takes goes through the Qt plug-in, the work
// file and the suite's PMS saver.
TEST_F(PixaOpenTools, A16384By16384PngConvertsToPms)
{
    {
        // At 16384 by 16384 in RGB32 the source takes 1 GiB; the block frees it once saved, before
        // the window opens.
        QImage big(16384, 16384, QImage::Format_RGB32);
        big.fill(QColor(0x20, 0x40, 0x60));
        // A dot every seventh step down the diagonal keeps the picture from being one flat colour.
        for (int x = 0; x < big.width(); x += 7)
            big.setPixel(x, x, qRgb(0xF8, 0xFC, 0xF8));
        ASSERT_TRUE(big.save(pictures + "big.png", "png", 100));
    }
    open();
    // How long decoding takes is the machine's affair, not this test's.
    susie->helper().setTimeoutMs(300000);
    check(main->CheckListBox1, "big.png");
    // The saver may take long enough for its wait window: it closes itself.
    seam->onModal([](QDialog &window) { return window.exec(); });
    main->BitBtn1->click();
    // Only the success message is allowed; on failure the first message's text is printed.
    ASSERT_EQ(seam->messages().size(), 1u) << seam->messages()[0].text.toStdString();
    EXPECT_EQ(lastMessage(), QStringLiteral("PMSファイルを作成しました。"));
    // The saver's pixels are its own tests' affair: here the header says
    // that the whole picture arrived, 16 bits deep.
    const QByteArray pms = testenv::readFile(pmsDir + "big.pms");
    // The file must reach past offset 0x1F before the fields there are read.
    ASSERT_GT(pms.size(), 48);
    // Byte 6 holds the depth, 16 for a picture that went the 16-bit way.
    EXPECT_EQ(pms[6], 16);
    // The little-endian 32-bit fields at 0x18 and 0x1C must each hold the full side of 16384.
    EXPECT_EQ(qFromLittleEndian<quint32>(pms.constData() + 0x18), 16384u);
    EXPECT_EQ(qFromLittleEndian<quint32>(pms.constData() + 0x1C), 16384u);
}

TEST_F(PixaOpenTools, ALinkerThatFailsIsToldInItsOwnWordsAndNothingIsClaimed)
{
    // Two pictures, so the link gets one PMS that is present and one that is not.
    picture(QStringLiteral("a.png"));
    picture(QStringLiteral("b.png"));
    open();
    check(main->CheckListBox1, "a.png");
    check(main->CheckListBox1, "b.png");
    main->BitBtn1->click();
    // The list beside the archive is written after the PMS step and must keep its content through
    // a failed link.
    const QString linkList = QFileInfo(archive).path() + "/CG_GA.txt";
    testenv::writeFile(linkList, "the list of the archive on disk");
    // Removing b.pms between the two steps makes the linker fail on a file it was told to link.
    QFile::remove(pmsDir + "b.pms"); // gone before the link

    main->BitBtn2->click();
    const auto messages = seam->messages();
    // The first message comes from the PMS step, the second from the failed link.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].icon, ui::Icon::Error);
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("リンカがエラーで終了したため"))) << messages[1].text.toStdString();
    EXPECT_TRUE(messages[1].text.contains("b.pms")); // the linker's own words name the file
    // A failed link leaves no archive, no success line in the history and no PIXA_DIR.HED.
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(testenv::readFile(linkList), "the list of the archive on disk");
    EXPECT_FALSE(history::read(appDir)->contains(QStringLiteral("下記を作成しました。")));
    EXPECT_FALSE(QFileInfo::exists(appDir + "PIXA_DIR.HED"));
}

TEST_F(PixaOpenTools, NamesThatCodePage932CannotHoldAreLeftOutAndTheRestBuilt)
{
    // Of these names only ok.png can be written in CP932.
    for (const char *name : {"café.png", "ok.png", "한글.png", "emoji🎵.png"})
        picture(QString::fromUtf8(name));
    open();
    for (const char *name : {"café.png", "ok.png", "한글.png", "emoji🎵.png"})
        check(main->CheckListBox1, QString::fromUtf8(name));
    main->BitBtn1->click();
    const QString refused = QStringLiteral(": 名前に Shift-JIS (コードページ 932) で書けない文字があります");
    // After the heading line, each refused name gets its own line, in the order of conversion;
    // ok.png is not named.
    EXPECT_EQ(lastMessage(), QStringLiteral("PMSファイルを作成しましたが、次のファイルは変換できませんでした。\n")
                                 + "café.png" + refused + "\n한글.png" + refused + "\nemoji🎵.png" + refused);
    // The header holds only ok.pms, so the link that follows builds the archive from it alone.
    EXPECT_EQ(header::readLines(pmsDir + "PIXA.hed"), QStringList{"1,ok.pms"});
    main->BitBtn2->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("ALDファイルを作成しました。"));
}

TEST_F(PixaOpenTools, AFolderOrArchiveTheHeadersCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    picture(QStringLiteral("a.png"));
    // café cannot be written in CP932, so a PMS folder or archive inside it can go into no header.
    const QString cafe = testenv::freshFolder(QStringLiteral("café")) + u'/';
    // This header gives the link case a PMS list to work from without running the PMS step.
    testenv::writeFile(pmsDir + "PIXA.hed", "1,a.pms\r\n");
    const struct
    {
        QString pmsFolder, archive;
        // A pointer to a button of the window, so one loop presses BitBtn1 for the PMS folder case
        // and BitBtn2 for the archive case.
        QPushButton *TMainForm1::*button;
        QString named;
    } cases[] = {
        {cafe, archive, &TMainForm1::BitBtn1, "PMS保存先 \"" + cafe + "\""},
        {pmsDir, cafe + "CG_GA.ALD", &TMainForm1::BitBtn2, "ALD作成先 \"" + cafe + "CG_GA.ALD\""},
    };
    open();
    check(main->CheckListBox1, "a.png");
    for (const auto &c : cases) {
        // The paths go into the window's two edit fields before the button is pressed.
        main->Edit1->setText(c.pmsFolder);
        main->Edit2->setText(c.archive);
        (main.get()->*c.button)->click();
        // The refusal opens with the setting's label and the path in quotes.
        EXPECT_TRUE(lastMessage().startsWith(c.named)) << lastMessage().toStdString();
        // Nothing may be written: the café folder stays empty, and neither History.txt nor
        // PIXA_DIR.HED appears.
        EXPECT_TRUE(QDir(cafe).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(appDir + "History.txt"));
        EXPECT_FALSE(QFileInfo::exists(appDir + "PIXA_DIR.HED"));
    }
}

TEST_F(PixaOpenTools, ABmpShortOfItsPixelsIsRefusedNamedAndItsOldPmsStays)
{
    const QList<cutbitmaps::Cut> cuts = cutbitmaps::cases();
    for (const cutbitmaps::Cut &cut : cuts) {
        testenv::writeFile(pictures + cut.name, cut.bytes);
        // Every cut starts with a PMS holding "old", so a refused conversion can be seen to leave
        // it.
        testenv::writeFile(pmsDir + folders::changeExtension(cut.name, ".pms"), "old");
        QFile::remove(pmsDir + "whole.pms");
    }
    open();
    for (const cutbitmaps::Cut &cut : cuts)
        check(main->CheckListBox1, cut.name);
    main->BitBtn1->click();

    QString expected = QStringLiteral("PMSファイルを作成しましたが、次のファイルは変換できませんでした。");
    for (const cutbitmaps::Cut &cut : cuts) {
        SCOPED_TRACE(cut.name.toStdString());
        Bitmap shown; // what the preview would show
        // The preview's OpenPicture returns 0 exactly for the whole files, so the preview and the
        // conversion agree.
        EXPECT_EQ(susie->OpenPicture(pictures + cut.name, shown) == 0, cut.whole);
        const QByteArray pms = testenv::readFile(pmsDir + folders::changeExtension(cut.name, ".pms"));
        // A cut file keeps its old PMS; the whole one's is replaced.
        EXPECT_EQ(pms == "old", !cut.whole);
        if (!cut.whole)
            expected += "\n" + cut.name + QStringLiteral(": BMP ファイルが途中で切れています (ヘッダが示す画素データがありません)");
    }
    EXPECT_EQ(lastMessage(), expected);
    // Only the one whole cut reaches the header.
    EXPECT_EQ(header::readLines(pmsDir + "PIXA.hed"), QStringList{"1,whole.pms"});
}

} // namespace
