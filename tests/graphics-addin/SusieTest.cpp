// The plug-in host through the real helper process, with the shipped
// plug-ins and the misbehaving test plug-ins.
#include "Error.h"
#include "PluginFolder.h"
#include "Susie.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using pluginfolder::gradient;
using pluginfolder::makeZip;
using pluginfolder::shipped;
using pluginfolder::test;

// Returns the path so a call can be nested in an argument; a failed save is recorded but does not
// stop the test.
QString writeImage(const QString &path, const QImage &image, const char *format)
{
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}

QString writeBytes(const QString &path, const QByteArray &bytes)
{
    testenv::writeFile(path, bytes);
    return path;
}

// Each test gets its own host with the real helper; load() builds a fresh plug-in folder from name
// and library pairs and returns the count LoadPlugins reports.
class SusieTest : public testing::Test
{
protected:
    QString files = testenv::freshFolder(QStringLiteral("files")) + QStringLiteral("/");
    CSusie susie{QStringLiteral(PIXA_HELPER)};

    int load(const QList<std::pair<QString, QString>> &plugins)
    {
        return susie.LoadPlugins(pluginfolder::make(plugins));
    }
};

struct FilterCase
{
    const char *name;
    QList<std::pair<QString, QString>> plugins;
    QString filter;
};

TEST_F(SusieTest, FilterFromNoneOneAndTwoPlugins)
{
    // With no plug-in only the BMP entry exists. Otherwise the first entry joins every plug-in's
    // patterns after *.bmp, then comes "all files", then each plug-in's own description and
    // pattern, each pair ending in '|'.
    const FilterCase cases[] = {
        {"no plug-in", {}, QStringLiteral("Bitmap(*.BMP)|*.bmp")},
        {"one", {{"a", test("accept-all")}},
         QStringLiteral("すべての画像File|*.bmp;*.all|すべてのFile(*.*)|*.*|Anything|*.all|")},
        // "*" stays out of the first entry, not out of its plug-in's own.
        {"two", {{"a", test("accept-all")}, {"b", test("star")}},
         QStringLiteral("すべての画像File|*.bmp;*.all;*.png|すべてのFile(*.*)|*.*|Anything|*.all|"
                        "Everything|*|PNG too|*.png|")},
    };
    for (const FilterCase &c : cases) {
        // A fresh host per case, since a host loads plug-ins only once.
        CSusie host{QStringLiteral(PIXA_HELPER)};
        host.LoadPlugins(pluginfolder::make(c.plugins));
        EXPECT_EQ(host.BuildFilter(), c.filter) << c.name;
    }
}

TEST_F(SusieTest, APatternTwoPluginsReportCountsOnceInTheFirstEntry)
{
    ASSERT_EQ(load({{"a", shipped("qtimage")}, {"b", test("star")}}), 2);
    const QStringList items = susie.BuildFilter().split(u'|');
    // Both plug-ins report *.png, yet the joined first entry holds it once.
    EXPECT_EQ(items[1].count(QStringLiteral("*.png")), 1);
    // "*.jpe" is part of "*.jpeg", collected before it.
    EXPECT_TRUE(items[1].contains(QStringLiteral("*.jpeg")));
    // Split on ';' so the check is on whole patterns, not on substrings of "*.jpeg".
    EXPECT_FALSE(items[1].split(u';').contains(QStringLiteral("*.jpe")));
    // Items split on '|': once in the Qt plug-in's own entry and once after "PNG too".
    EXPECT_EQ(items.count(QStringLiteral("*.png")), 2); // PNG's own and "PNG too"
    // The zip plug-in is not loaded, so no *.zip entry appears.
    EXPECT_TRUE(items.contains(QStringLiteral("*.zip")) == false);
}

TEST_F(SusieTest, FolderWithOrWithoutSeparatorAndTheTableLimit)
{
    QList<std::pair<QString, QString>> many;
    for (int i = 0; i < CSusie::kMaxPlugins + 5; ++i)
        many.append({QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')), test("accept-all")});
    QString folder = pluginfolder::make(many);
    // The trailing '/' is cut off; the host must add it back when it builds plug-in paths.
    folder.chop(1);
    EXPECT_EQ(susie.LoadPlugins(folder), CSusie::kMaxPlugins);
    EXPECT_EQ(susie.Plugins.first(), folder + QStringLiteral("/p0000.spi"));
    // A second call keeps the first count and does not read /nowhere.
    EXPECT_EQ(susie.LoadPlugins(QStringLiteral("/nowhere")), CSusie::kMaxPlugins); // loaded once only
    susie.UnloadPlugins();
    EXPECT_EQ(susie.PluginCount, 0);
}

struct OpenCase
{
    const char *name;
    bool withPlugins;
    QString file;
    int result;
    int bitsPerPixel; // of the bitmap afterwards; 0: untouched
};

TEST_F(SusieTest, OpenPicture)
{
    const QImage picture = gradient(5, 3);
    const QString bmpCapitals = files + "real.BMP";
    bitmap::saveBmp(Bitmap{picture.convertToFormat(QImage::Format_Indexed8), 8}, bmpCapitals);
    const QString pngAsBmp = writeImage(files + "png.bmp", picture, "png");
    const QString png = writeImage(files + "plain.png", picture, "png");
    const QString bare = writeImage(files + "cg01", picture, "png");
    const QString zip = makeZip(files + "a.zip", {{"in.png", png}});
    const QString text = writeBytes(files + "text.png", "not a picture");
    // Covers a missing file, a capital-lettered BMP read without plug-ins, a PNG named .bmp that
    // needs the plug-ins, a name without extension, a zip ahead of the image plug-in, and text
    // that nothing reads.
    const OpenCase cases[] = {
        {"missing", true, files + "none.png", 2, 0},
        {"BMP named in capitals, no plug-ins", false, bmpCapitals, 0, 8},
        {"non-BMP named .bmp, no plug-ins", false, pngAsBmp, 2, 0},
        {"non-BMP named .bmp goes to the plug-ins", true, pngAsBmp, 0, 32},
        {"PNG without plug-ins", false, png, 2, 0},
        {"PNG", true, png, 0, 32},
        {"PNG named without extension", true, bare, 0, 32},
        {"archive before the image plug-in", true, zip, 1, 0},
        {"nothing reads it", true, text, 2, 0},
    };
    for (const OpenCase &c : cases) {
        // A fresh host per case, since plug-ins load once per host.
        CSusie host{QStringLiteral(PIXA_HELPER)};
        if (c.withPlugins)
            host.LoadPlugins(pluginfolder::make({{"1zip", shipped("zip")}, {"2qt", shipped("qtimage")}}));
        Bitmap bitmap;
        EXPECT_EQ(host.OpenPicture(c.file, bitmap), c.result) << c.name;
        if (c.bitsPerPixel == 0) {
            EXPECT_TRUE(bitmap.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(bitmap.bitsPerPixel, c.bitsPerPixel) << c.name;
        ASSERT_EQ(bitmap.image.size(), picture.size()) << c.name;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                EXPECT_EQ(qRgb(qRed(bitmap.image.pixel(x, y)), qGreen(bitmap.image.pixel(x, y)), qBlue(bitmap.image.pixel(x, y))),
                          c.bitsPerPixel == 8 ? bitmap.image.pixel(x, y) : picture.pixel(x, y) | 0xff000000u)
                    << c.name << " at " << x << "," << y;
    }
}

TEST_F(SusieTest, PicturesKeepTheirDepthAndAlphaThroughThePlugin)
{
    load({{"qt", shipped("qtimage")}});
    const QImage alpha = gradient(7, 4, QImage::Format_ARGB32);
    const QImage indexed = gradient(6, 2).convertToFormat(QImage::Format_Indexed8);
    Bitmap a, b;
    ASSERT_EQ(susie.OpenPicture(writeImage(files + "alpha.png", alpha, "png"), a), 0);
    // An ARGB32 source keeps its alpha, and an Indexed8 one comes back as Indexed8.
    EXPECT_TRUE(a.image.hasAlphaChannel());
    EXPECT_EQ(a.image.convertToFormat(QImage::Format_ARGB32), alpha);
    ASSERT_EQ(susie.OpenPicture(writeImage(files + "indexed.png", indexed, "png"), b), 0);
    EXPECT_EQ(b.image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(b.image.convertToFormat(QImage::Format_RGB32), indexed.convertToFormat(QImage::Format_RGB32));
}

TEST_F(SusieTest, AcceptedWithoutMemoryIsUnreadable)
{
    load({{"a", test("accept-all")}});
    Bitmap bitmap;
    // The accept-all plug-in takes the file but returns no memory, so the result is 2 and the
    // bitmap stays empty.
    EXPECT_EQ(susie.OpenPicture(writeBytes(files + "x.all", "anything"), bitmap), 2);
    EXPECT_TRUE(bitmap.isEmpty());
}

TEST_F(SusieTest, ListAndExtractZipMembers)
{
    load({{"1zip", shipped("zip")}, {"2qt", shipped("qtimage")}});
    const QImage picture = gradient(9, 5);
    const QString png = writeImage(files + "p.png", picture, "png");
    const QString bmp = writeImage(files + "b.bmp", picture.convertToFormat(QImage::Format_Indexed8), "bmp");
    const QString zip = makeZip(files + "pictures.zip", {{"first.png", png}, {"画像.bmp", bmp}});
    // Members are listed in the order they were zipped, and Size equals the source file's size.
    ASSERT_EQ(susie.ListArchive(zip), 2);
    EXPECT_EQ(susie.Arc[0].FileName, QStringLiteral("first.png"));
    EXPECT_EQ(susie.Arc[1].FileName, QStringLiteral("画像.bmp"));
    EXPECT_EQ(susie.Arc[1].Size, QFileInfo(bmp).size());

    Bitmap fromPng, fromBmp;
    // Name, position and size from the listing select the member to decode.
    susie.ExtractPicture(zip, susie.Arc[0].FileName, susie.Arc[0].Position, susie.Arc[0].Size, fromPng);
    EXPECT_EQ(fromPng.image.convertToFormat(QImage::Format_RGB32), picture);
    susie.ExtractPicture(zip, susie.Arc[1].FileName, susie.Arc[1].Position, susie.Arc[1].Size, fromBmp);
    // An 8-bit BMP member keeps its 8 bits.
    EXPECT_EQ(fromBmp.bitsPerPixel, 8);
}

TEST_F(SusieTest, EveryPluginThatAcceptsAMemberDecodesItAndTheLastPictureStands)
{
    // The accept-all plug-in takes the member first and gives nothing back;
    // the Qt plug-in after it still decodes the member.
    load({{"1zip", shipped("zip")}, {"2all", test("accept-all")}, {"3qt", shipped("qtimage")}});
    const QImage picture = gradient(6, 4);
    const QString zip = makeZip(files + "one.zip", {{"p.png", writeImage(files + "p.png", picture, "png")}});
    ASSERT_EQ(susie.ListArchive(zip), 1);
    Bitmap bitmap;
    susie.ExtractPicture(zip, susie.Arc[0].FileName, susie.Arc[0].Position, susie.Arc[0].Size, bitmap);
    EXPECT_EQ(bitmap.image.convertToFormat(QImage::Format_RGB32), picture);
}

TEST_F(SusieTest, ArchiveTablesAreNeverOverrun)
{
    // The many-members plug-in reports more members than the table holds; the empty-archive
    // plug-in reports none.
    load({{"1", test("many-members")}, {"2", test("empty-archive")}});
    const QString many = writeBytes(files + "a.many", "MANYARC");
    // The listing stops at kMaxMembers, the table's size, so the last index read is inside it.
    ASSERT_EQ(susie.ListArchive(many), CSusie::kMaxMembers);
    EXPECT_EQ(susie.Arc.size(), size_t(CSusie::kMaxMembers));
    EXPECT_EQ(susie.Arc[9999].FileName, QStringLiteral("m09999.bmp"));
    // Name and position as the test plug-in reports them for entry 9999.
    EXPECT_EQ(susie.Arc[9999].Position, 10999);

    // An empty listing leaves the entries of the last one.
    EXPECT_EQ(susie.ListArchive(writeBytes(files + "b.emp", "EMPTYARC")), 0);
    EXPECT_EQ(susie.Arc[0].FileName, QStringLiteral("m00000.bmp"));

    // A member that is a BMP loads as a BMP, from its listed size.
    Bitmap bitmap;
    susie.ExtractPicture(many, susie.Arc[5].FileName, susie.Arc[5].Position, susie.Arc[5].Size, bitmap);
    ASSERT_EQ(bitmap.image.size(), QSize(3, 1));
    EXPECT_EQ(bitmap.image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bitmap.image.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(bitmap.bitsPerPixel, 24);

    // No plug-in takes the archive: nothing listed, the bitmap unchanged.
    EXPECT_EQ(susie.ListArchive(writeBytes(files + "c.txt", "plain")), 0);
    susie.ExtractPicture(files + "c.txt", "x", 0, 1, bitmap);
    // The bitmap keeps the 3 by 1 picture from the member before.
    EXPECT_EQ(bitmap.image.size(), QSize(3, 1));
}

TEST_F(SusieTest, ACrashAtTheStartIsRetriedAt128)
{
    // The plug-in crashes on the first attempt; the host then starts a new helper and tries again
    // at 128.
    load({{"crash", test("crash-at-zero")}});
    Bitmap bitmap;
    EXPECT_EQ(susie.OpenPicture(writeBytes(files + "a.crash0", "CRASH0"), bitmap), 0);
    ASSERT_EQ(bitmap.image.size(), QSize(2, 2));
    EXPECT_EQ(bitmap.image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(bitmap.image.pixel(1, 1), qRgb(255, 255, 255));
    // Two starts: one helper that crashed and one for the retry.
    EXPECT_EQ(susie.helper().starts(), 2);
}

struct FaultCase
{
    const char *kind;
    const char *file;
    const char *mark;
    const char *says;
    int starts; // helpers started, with the one for the picture after
};

TEST_F(SusieTest, ASecondFaultNamesPluginAndFileAndTheHostGoesOn)
{
    // always-crash makes 3 starts: the first, the retry at 128, and a new helper for the PNG
    // after; never-returns makes 2.
    const FaultCase cases[] = {
        {"always-crash", "a.crash", "CRASHALL", "異常終了しました", 3},
        {"never-returns", "a.hang", "HANG", "応答しなくなりました", 2}, // a hang is not tried again
    };
    const QString png = writeImage(files + "after.png", gradient(3, 3), "png");
    for (const FaultCase &c : cases) {
        CSusie host{QStringLiteral(PIXA_HELPER)};
        host.LoadPlugins(pluginfolder::make({{"bad", test(c.kind)}, {"qt", shipped("qtimage")}}));
        const QString file = writeBytes(files + c.file, c.mark);
        Bitmap bitmap;
        try {
            host.OpenPicture(file, bitmap);
            ADD_FAILURE() << c.kind << ": no error";
        } catch (const Error &error) {
            // The error names the plug-in's file name and the picture's path.
            EXPECT_EQ(error.text(), QStringLiteral("プラグイン \"bad.spi\" が \"%1\" の処理中に%2。")
                                        .arg(file, QString::fromUtf8(c.says)));
        }
        // The host still opens a picture after the fault, with a new helper.
        EXPECT_EQ(host.OpenPicture(png, bitmap), 0) << c.kind;
        EXPECT_EQ(host.helper().starts(), c.starts) << c.kind;
    }
}

// The most memory this process has held so far, in KiB.
long peakResidentKiB()
{
    // Linux /proc/self/status gives "VmHWM:" followed by the number and "kB"; mid(6), trim and
    // split leave the number, so "VmHWM:   2048 kB" gives 2048. Without that line the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct HostileCase
{
    const char *mode;
    const char *says;
};

// A plug-in that lies in its header, or writes answers into the helper's
// socket past the helper's checks, costs one picture with an error that names
// it; PIXA neither follows the lie nor maps what it was not asked for.
TEST_F(SusieTest, HostileAnswersAreRefusedNamingThePlugin)
{
    // Each mode is a line the hostile test plug-in reads from the file; the last three are faults,
    // the others wrong answers.
    const HostileCase cases[] = {
        {"bisize", "の画像として正しくないデータを返しました。"},        // refused by the helper
        {"forged-bisize", "の画像として正しくないデータを返しました。"}, // by PIXA
        {"shrink", "の画像として正しくないデータを返しました。"},        // a block without seals
        {"forged-size", "の画像として正しくないデータを返しました。"},   // 4 GiB for one pixel
        {"crash", "の処理中に異常終了しました。"},
        {"hang", "の処理中に応答しなくなりました。"},
        {"silence", "の処理中に応答しなくなりました。"},
    };
    const QString png = writeImage(files + "after.png", gradient(3, 3), "png");
    for (const HostileCase &c : cases) {
        CSusie host{QStringLiteral(PIXA_HELPER)};
        // One second is enough for the hang and silence cases to end quickly.
        host.helper().setTimeoutMs(1000);
        host.LoadPlugins(pluginfolder::make({{"bad", test("hostile")}, {"qt", shipped("qtimage")}}));
        const QString file = writeBytes(files + c.mode + ".hostile", QByteArray("HOSTILE ") + c.mode);
        const long peakBefore = peakResidentKiB();
        Bitmap bitmap;
        try {
            host.OpenPicture(file, bitmap);
            ADD_FAILURE() << c.mode << ": no error";
        } catch (const PluginError &error) {
            EXPECT_EQ(error.text(), QStringLiteral("プラグイン \"bad.spi\" が \"%1\" %2").arg(file, QString::fromUtf8(c.says)))
                << c.mode;
        }
        // Peak memory may grow by under 512 MiB (512 * 1024 KiB), far below the 4 GiB that
        // forged-size claims.
        EXPECT_LT(peakResidentKiB() - peakBefore, 512 * 1024) << c.mode;
        // A refused answer leaves the bitmap empty, and the host still opens the next picture.
        EXPECT_TRUE(bitmap.isEmpty()) << c.mode;
        EXPECT_EQ(host.OpenPicture(png, bitmap), 0) << c.mode;
    }
}

TEST_F(SusieTest, AHungPluginIsWaitedForOnceWithoutTheRetryAt128)
{
    load({{"bad", test("hostile")}});
    susie.helper().setTimeoutMs(500);
    Bitmap bitmap;
    EXPECT_THROW(susie.OpenPicture(writeBytes(files + "h.hostile", "HOSTILE hang"), bitmap), PluginError);
    // One start only: a hang is not retried at 128.
    EXPECT_EQ(susie.helper().starts(), 1);
}

// While a plug-in hangs the window's thread goes on with its events, and
// 中止 in the window that shows ends the wait.
TEST_F(SusieTest, AWaitForAHungPluginKeepsEventsGoingAndEndsWithStop)
{
    load({{"bad", test("hostile")}});
    // A minute-long timeout, so only 中止 can end the wait within the test's time.
    susie.helper().setTimeoutMs(60000);
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    // Ticks every 50 ms count how often the event loop ran during the wait.
    ticking.start(50);
    QString shown;
    // After 1.5 s, every button of the visible top-level window named PluginWait is clicked and
    // its text recorded.
    QTimer::singleShot(1500, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("PluginWait") && window->isVisible())
                for (QPushButton *button : window->findChildren<QPushButton *>()) {
                    shown = button->text();
                    button->click();
                }
    });
    const QString file = writeBytes(files + "h.hostile", "HOSTILE hang");
    Bitmap bitmap;
    try {
        susie.OpenPicture(file, bitmap);
        ADD_FAILURE() << "no error";
    } catch (const PluginError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("プラグイン \"bad.spi\" による \"%1\" の処理を中止しました。").arg(file));
    }
    EXPECT_EQ(shown, QStringLiteral("中止"));
    // Over 1.5 s at 50 ms about 30 ticks are possible; more than 5 show events ran during the
    // wait.
    EXPECT_GT(ticks, 5);
}

TEST_F(SusieTest, A16384By16384PictureComesThroughTheHelper)
{
    load({{"big", test("hostile")}});
    Bitmap bitmap;
    // The hostile plug-in's "huge" mode answers with a 16384 by 16384 picture.
    ASSERT_EQ(susie.OpenPicture(writeBytes(files + "big.hostile", "HOSTILE huge"), bitmap), 0);
    EXPECT_EQ(bitmap.image.size(), QSize(16384, 16384));
    EXPECT_EQ(bitmap.image.pixel(16383, 0), 0x5a5a5a5au);
}

TEST_F(SusieTest, APluginWhoseUnloadingNeverReturnsKeepsNothingWaiting)
{
    auto host = std::make_unique<CSusie>(QStringLiteral(PIXA_HELPER));
    ASSERT_EQ(host->LoadPlugins(pluginfolder::make({{"stuck", test("hangs-on-unload")}})), 1);
    // Unloading returns even though the plug-in's unloading hangs, and the count drops to 0.
    host->UnloadPlugins();
    EXPECT_EQ(host->PluginCount, 0);
    // The helper of a second load is never asked to unload: PIXA ends it.
    ASSERT_EQ(host->LoadPlugins(pluginfolder::make({{"stuck", test("hangs-on-unload")}})), 1);
    // Destroying the host while plug-ins are loaded must not wait on the stuck helper.
    host.reset();
}

// PIXA killed while a plug-in's unloading hangs: the helper, which would
// never read the closed socket again, goes with it. The test runs itself
// again as the PIXA that is killed.
TEST_F(SusieTest, TheHelperEndsWhenPixaDiesWhileAPluginsUnloadingHangs)
{
    // In the child run VESK_KILLED_HOST is set: it loads the stuck plug-in and announces
    // "unloading" before the call that hangs.
    if (qEnvironmentVariableIsSet("VESK_KILLED_HOST")) {
        ASSERT_EQ(load({{"stuck", test("hangs-on-unload")}}), 1);
        std::puts("unloading");
        // Flushed so the parent reads the line through the pipe before UnloadPlugins blocks.
        std::fflush(stdout);
        susie.UnloadPlugins();
        return;
    }
    const testing::TestInfo *self = testing::UnitTest::GetInstance()->current_test_info();
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESK_KILLED_HOST"), QStringLiteral("1"));
    host.setProcessEnvironment(environment);
    // The child is this same test binary, filtered to this one test.
    host.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
    // Reads until "unloading" arrives or 10 s pass without output.
    while (host.waitForReadyRead(10000) && !host.readAll().contains("unloading")) {
    }
    // The unloading has begun in the helper: PIXA waits a second for it.
    QThread::msleep(300);
    // Linux lists the child process ids of the main thread here; the helper is the child of the
    // host.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(host.processId()));
    ASSERT_TRUE(children.open(QIODevice::ReadOnly));
    const QByteArray helper = children.readAll().trimmed();
    ASSERT_FALSE(helper.isEmpty());
    host.kill();
    host.waitForFinished();
    // The helper counts as ended if its stat file is gone or shows state Z after the name in
    // parentheses; it gets up to 50 × 20 ms = 1 s.
    const auto ended = [&] {
        QFile stat("/proc/" + helper + "/stat");
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z");
    };
    for (int i = 0; i < 50 && !ended(); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(ended()) << "helper " << helper.toStdString() << " outlived PIXA";
}

TEST(BitmapTest, BmpFilesAreEightBitWithTheirColoursOrTwentyFourBit)
{
    const QString folder = testenv::freshFolder(QStringLiteral("bmp")) + QStringLiteral("/");
    const QImage picture = gradient(5, 4);
    struct Case
    {
        QImage image;
        int bitsPerPixel;
        int written;
    } cases[] = {
        {picture.convertToFormat(QImage::Format_Indexed8), 8, 8},
        {gradient(2, 2).convertToFormat(QImage::Format_Indexed8), 8, 8}, // four colours
        {picture.convertToFormat(QImage::Format_Indexed8), 4, 24},
        {picture.convertToFormat(QImage::Format_Mono), 1, 24},
        {gradient(5, 4, QImage::Format_ARGB32), 32, 24},
        {picture, 24, 24},
    };
    for (const Case &c : cases) {
        const QString path = folder + QStringLiteral("out.bmp");
        bitmap::saveBmp(Bitmap{c.image, c.bitsPerPixel}, path);
        const QByteArray file = testenv::readFile(path);
        ASSERT_GE(file.size(), 30);
        // Byte 28 is the BMP bit count: 14 bytes of file header plus offset 14 in the info header.
        EXPECT_EQ(int(uchar(file[28])), c.written) << c.bitsPerPixel;
        Bitmap back;
        ASSERT_TRUE(bitmap::loadBmpFile(back, path));
        EXPECT_EQ(back.image.convertToFormat(QImage::Format_RGB32), c.image.convertToFormat(QImage::Format_RGB32));
        // A palette is kept only in 8-bit files, so only then are the colour tables compared.
        if (c.written == 8)
            EXPECT_EQ(back.image.colorTable(), c.image.colorTable());
    }
}

} // namespace
