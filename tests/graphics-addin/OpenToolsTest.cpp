// PIXA's PMS conversion and archive build with the suite's own PMS saver and
// linker, read back through the engine-format plug-ins.
#include "Codec.h"
#include "PixaWindow.h"
#include "Rgb565.h"
#include "SpiModule.h"

#include <QPushButton>

namespace {

class PixaOpenTools : public PixaWindow
{
protected:
    QString archive = testenv::freshFolder(QStringLiteral("ゲーム")) + QStringLiteral("/CG_GA.ALD");

    void SetUp() override
    {
        PixaWindow::SetUp();
        // so that the built archive can be browsed as an author would
        for (const char *name : {"ald", "engine-pictures"})
            QFile::link(pluginfolder::shipped(QLatin1String(name)), appDir + QLatin1String(name) + ".spi");
        SettingsFile settings(appDir);
        settings.writeText(QStringLiteral("VESK"), QStringLiteral("Pmss"), QStringLiteral(VESK_BIN_DIR "/vesk-pmss"));
        settings.writeText(QStringLiteral("VESK"), QStringLiteral("Link"), QStringLiteral(VESK_BIN_DIR "/vesk-link"));
        settings.writeText(QStringLiteral("PIXA"), QStringLiteral("PMS_DIR"), pmsDir);
        settings.writeText(QStringLiteral("PIXA"), QStringLiteral("ALD_FILE"), archive);
    }
};

// What the picture should look like after the trip: an 8-bit picture keeps
// its colours, any other goes through the 16-bit PMS.
QImage asPmsKeepsIt(const QImage &picture)
{
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (picture.format() == QImage::Format_Indexed8)
        return image;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, through565(image.pixel(x, y)));
    return image;
}

TEST_F(PixaOpenTools, ThePicturesComeBackFromTheArchivePixelForPixel)
{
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
    open();
    for (const auto &row : rows)
        check(main->CheckListBox1, row.caption);

    ASSERT_TRUE(main->BitBtn1->isEnabled());
    main->BitBtn1->click();
    ASSERT_EQ(lastMessage(), QStringLiteral("PMSファイルを作成しました。"));
    ASSERT_TRUE(main->BitBtn2->isEnabled());
    main->BitBtn2->click();
    ASSERT_EQ(lastMessage(), QStringLiteral("ALDファイルを作成しました。"));

    const SpiModule ald("ald");
    const SpiModule engine("engine-pictures");
    const SpiModule::Listing listing = ald.archive(archive);
    ASSERT_EQ(listing.result, SPI_SUCCESS);
    ASSERT_EQ(listing.members.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto &row = rows[i];
        const SpiFileInfo &member = listing.members[i];
        SCOPED_TRACE(row.caption.toStdString());
        const QByteArray pms = testenv::readFile(pmsDir + row.pms);
        EXPECT_EQ(QByteArray(member.filename), cp932::encode(row.pms));
        EXPECT_EQ(QByteArray(member.path), QByteArray::number(qulonglong(i + 1))); // the CG link number
        EXPECT_EQ(member.filesize, uint32_t(pms.size()));
        const QByteArray bytes = ald.file(archive, member);
        EXPECT_EQ(bytes, pms);
        const SpiModule::Decoded decoded = engine.picture(bytes);
        ASSERT_EQ(decoded.result, SPI_SUCCESS);
        EXPECT_EQ(decoded.bitCount, row.bitCount);
        EXPECT_EQ(decoded.image.convertToFormat(QImage::Format_RGB32), asPmsKeepsIt(row.picture));
    }
    EXPECT_FALSE(QFileInfo::exists(appDir + "PIXA_DIR.HED"));

    main->DirectoryListBox1->setFolder(QFileInfo(archive).path());
    doubleClick(main->CheckListBox1, QStringLiteral("CG_GA.ALD"));
    QStringList members;
    for (int i = 0; i < main->CheckListBox2->count(); ++i)
        members << main->CheckListBox2->item(i)->text();
    EXPECT_EQ(members, QStringList({"a.pms", "背景.pms", "Eight.pms", "1x1.pms"}));
}

} // namespace
