/*
 * Checks vesk-pmss, which turns a BMP into a .pms file beside it. Pictures of several depths and
 * sizes, including widths above 2048 and BMPs written in a plain 32-bit layout with alpha, are
 * converted and then decoded through the "engine-pictures" plug-in. The bit count the plug-in
 * reports is compared, and so is every pixel. For 8-bit pictures the indices and colour table must
 * be equal. Other depths are compared after the original passes through through565. Further tests
 * bound the output size, check the exit code and exact Japanese message for each error, check that
 * nothing is written on failure, and check that the program links no Qt library.
 */
#include "CutBitmaps.h"
#include "Folders.h"
#include "KitRun.h"
#include "Rgb565.h"
#include "SpiModule.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray le(quint32 value, int bytes)
{
    // Little-endian, low byte first: le(54, 4) gives the bytes 0x36 0x00 0x00 0x00.
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b.append(char((value >> (8 * i)) & 0xFF));
    return b;
}

// A 32-bit BMP in the plain layout, alpha in each pixel's fourth byte.
QByteArray plain32BitBmp(const QImage &image)
{
    const int w = image.width(), h = image.height();
    QByteArray pixels;
    // A positive height means the rows are stored bottom to top, so the last image row is written
    // first. Each pixel is blue, green, red, alpha.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            // Starting with a QByteArray keeps the first char + char from being added as integers.
            pixels += char(qBlue(p)) + QByteArray(1, char(qGreen(p))) + char(qRed(p)) + char(qAlpha(p));
        }
    // A 14-byte file header plus a 40-byte info header puts the pixels at offset 54. It declares 1
    // plane, 32 bits and compression 0, followed by 16 zero bytes for resolution and colour
    // counts.
    return "BM" + le(quint32(54 + pixels.size()), 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(quint32(w), 4)
           + le(quint32(h), 4) + le(1, 2) + le(32, 2) + le(0, 4) + le(quint32(pixels.size()), 4) + le(0, 16)
           + pixels;
}

QImage gradient(int w, int h, bool alpha)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1),
                                       (x + 2 * y) % 256, alpha ? (x * 7 + y * 3) % 256 : 255));
    return image;
}

QImage paletted(int w, int h)
{
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    // A 200-entry table, with every index taken modulo 200, so no pixel refers to a colour that is
    // not there.
    for (int i = 0; i < 200; ++i)
        table << qRgb(i, (i * 3) % 256, 255 - i);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, uint((x / 3 + y * y) % 200));
    return image;
}

QString saveBmp(const QString &folder, const QString &name, const QImage &image, bool plain32)
{
    const QString path = folder + u'/' + name;
    // The plain layout is written by plain32BitBmp; any other picture goes through Qt's BMP
    // writer. This uses EXPECT because the function returns the path.
    if (plain32)
        testenv::writeFile(path, plain32BitBmp(image));
    else
        EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

TEST(PmsSaver, PicturesComeBackPixelForPixelThroughThePlugin)
{
    struct Case
    {
        const char *what;
        QImage image;
        bool plain32;
        // Pictures without alpha, and 16-bit and 1-bit ones, come back as 24-bit. Only the plain
        // 32-bit layout with alpha comes back as 32-bit.
        int bitCount; // what the plug-in hands back
    } cases[] = {
        {"8-bit, odd size", paletted(13, 7), false, 8},
        {"8-bit, 1 x 1", paletted(1, 1), false, 8},
        {"8-bit, wider than 2048", paletted(2049, 3), false, 8},
        {"24-bit gradient, odd size", gradient(37, 29, false).convertToFormat(QImage::Format_RGB32), false, 24},
        {"24-bit, 1 x 1", gradient(1, 1, false).convertToFormat(QImage::Format_RGB32), false, 24},
        {"24-bit, wider than 2048", gradient(2100, 5, false).convertToFormat(QImage::Format_RGB32), false, 24},
        {"32-bit with alpha, odd size", gradient(31, 17, true), true, 32},
        {"32-bit with alpha, wider than 2048", gradient(2300, 2, true), true, 32},
        {"32-bit, alpha bytes unused", gradient(9, 4, false).convertToFormat(QImage::Format_RGB32), false, 24},
        {"16-bit", gradient(40, 6, false).convertToFormat(QImage::Format_RGB16), false, 24},
        {"4-bit", paletted(10, 3).convertToFormat(QImage::Format_Mono), false, 24},
    };
    const SpiModule plugin("engine-pictures");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = testenv::freshFolder(QStringLiteral("pmss"));
        const QString bmp = saveBmp(folder, QStringLiteral("cg01.BMP"), c.image, c.plain32);
        const KitRun run = KitRun::of("vesk-pmss", {bmp});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QString pms = folder + QStringLiteral("/cg01.pms");
        ASSERT_TRUE(plugin.supportsFile(pms));

        const SpiModule::Decoded d = plugin.pictureFile(pms);
        ASSERT_EQ(d.result, SPI_SUCCESS);
        EXPECT_EQ(d.bitCount, c.bitCount);
        ASSERT_EQ(d.image.size(), c.image.size());
        const QImage original = QImage(bmp).convertToFormat(c.bitCount == 8 ? QImage::Format_Indexed8
                                                                             : QImage::Format_ARGB32);
        int mismatches = 0;
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x) {
                if (c.bitCount == 8) {
                    mismatches += d.image.pixelIndex(x, y) != original.pixelIndex(x, y);
                    continue;
                }
                // Plain 32-bit cases compare with the picture built in memory; the others compare
                // with the BMP as Qt reads it back.
                const QRgb source = c.plain32 ? c.image.pixel(x, y) : original.pixel(x, y);
                mismatches += d.image.pixel(x, y) != through565(source);
            }
        EXPECT_EQ(mismatches, 0);
        if (c.bitCount == 8)
            for (int i = 0; i < original.colorCount(); ++i)
                EXPECT_EQ(d.image.color(i), original.color(i)) << i;
    }
}

TEST(PmsSaver, UsesTheRunCommandsSoPicturesAreSmall)
{
    const QString folder = testenv::freshFolder(QStringLiteral("pmss"));
    const QImage image = gradient(320, 240, false).convertToFormat(QImage::Format_RGB32);
    const QString bmp = saveBmp(folder, QStringLiteral("g.bmp"), image, false);
    ASSERT_EQ(KitRun::of("vesk-pmss", {bmp}).exitCode, 0);
    const qint64 size = QFile(folder + QStringLiteral("/g.pms")).size();
    // Literals alone take two bytes a pixel.
    EXPECT_LT(size, 320 * 240 * 2 * 2 / 5);

    // Two pixels scaled up to 640 × 480 give large areas of one colour. The limit is 640 × 480 /
    // 50 = 6144 bytes. The name has no extension, yet the output is flat.pms.
    const QString flat = saveBmp(folder, QStringLiteral("flat"), paletted(640, 480).copy(0, 0, 2, 1).scaled(640, 480),
                                 false);
    ASSERT_EQ(KitRun::of("vesk-pmss", {flat}).exitCode, 0);
    EXPECT_LT(QFile(folder + QStringLiteral("/flat.pms")).size(), 640 * 480 / 50);
}

TEST(PmsSaver, ErrorsNameTheFileAndWriteNothing)
{
    const QString folder = testenv::freshFolder(QStringLiteral("pmss"));
    const QString notBmp = folder + QStringLiteral("/x.bmp");
    testenv::writeFile(notBmp, "BM but not really");
    const QString missing = folder + QStringLiteral("/none.bmp");
    // One pixel wider than a PMS side may be.
    const QString wide = saveBmp(folder, QStringLiteral("wide.bmp"), gradient(65536, 1, false), false);
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString text;
    } cases[] = {
        {{notBmp}, 1, QStringLiteral("ファイル \"%1\" は BMP として読めません").arg(notBmp)},
        {{missing}, 1, missing},
        {{wide}, 1, QStringLiteral("PMS にできない大きさです: 65536×1")},
        {{}, 2, QStringLiteral("使い方: vesk-pmss")},
    };
    // Reading errors exit with 1 and a message naming the file. A missing argument exits with 2
    // and usage text.
    for (const Case &c : cases) {
        const KitRun run = KitRun::of("vesk-pmss", c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.errors.contains(c.text)) << run.errors.toStdString();
    }
    // Only the two BMPs given as input remain: no .pms is written for any failing case, and the
    // missing file is never created.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("wide.bmp"), QStringLiteral("x.bmp")}));
}

TEST(PmsSaver, BytesOfANameThatAreNoCharacterAreShownAsSuch)
{
    const QString folder = testenv::freshFolder(QStringLiteral("pmss"));
    QProcess shell;
    // Through the shell, because a QProcess argument is a QString and cannot carry the raw byte.
    // $0 is vesk-pmss and $1 the folder. exec makes the shell's exit code that of vesk-pmss.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1/$(printf 'cg\\203.bmp')\""),
                                           QStringLiteral(VESK_BIN_DIR "/vesk-pmss"), folder});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 1);
    // The file does not exist, and the message shows the raw byte escaped as \x83 in the path.
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardError()),
              QStringLiteral("vesk-pmss: ファイル \"%1/cg\\x83.bmp\" を開けません: ファイルまたはフォルダがありません\n").arg(folder));
}

// The add-in starts the saver once a picture: it loads no Qt library.
TEST(PmsSaver, LoadsNoQt)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(VESK_BIN_DIR "/vesk-pmss")});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    // libc must be listed, which shows ldd read the program. No library whose name contains libQt
    // may be listed.
    EXPECT_TRUE(libraries.contains(QStringLiteral("libc.so"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt"))) << libraries.toStdString();
}

TEST(PmsSaver, ABmpShortOfItsPixelsIsRefusedAndTheOldPmsStays)
{
    const QString folder = testenv::freshFolder(QStringLiteral("cut"));
    // Each case from cutbitmaps::cases() is written beside a .pms holding "old".
    for (const cutbitmaps::Cut &cut : cutbitmaps::cases()) {
        SCOPED_TRACE(cut.name.toStdString());
        const QString bmp = folder + u'/' + cut.name;
        const QString pms = folders::changeExtension(bmp, QStringLiteral(".pms"));
        testenv::writeFile(bmp, cut.bytes);
        testenv::writeFile(pms, "old");
        const KitRun run = KitRun::of("vesk-pmss", {bmp});
        // A whole BMP converts and replaces the old .pms.
        if (cut.whole) {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
            EXPECT_NE(testenv::readFile(pms), "old");
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        // Ours alone, in Japanese: no warning of Qt's reader beside it.
        EXPECT_EQ(run.errors, QStringLiteral("vesk-pmss: ファイル \"%1\" は途中で切れています: ヘッダが示す画素データがありません\n").arg(bmp));
        EXPECT_EQ(testenv::readFile(pms), "old");
    }
}

} // namespace
