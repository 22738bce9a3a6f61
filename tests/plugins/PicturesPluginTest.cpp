/*
 * Tests the engine-pictures plugin on PMS pictures (8-bit and 16-bit), QNT and VSP. The PMS and
 * VSP files are built by hand from fixed command streams whose decoded pixels are listed beside
 * them. QNT files come from samples::qnt, with pixels from somePixels. The same builders, cut
 * short or patched at header offsets, check that damaged input gives an error result and that
 * formats without a mark are claimed only under their own extension.
 */
#include "EngineSamples.h"
#include "SpiModule.h"
#include "TestEnvironment.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <random>

namespace {

// Gives value's little-endian bytes, lowest first, keeping only the first bytes of them. For
// example, le(0x1234, 2) gives 34 12.
QByteArray le(quint32 value, int bytes)
{
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b.append(char((value >> (8 * i)) & 0xFF));
    return b;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A PM header (48 bytes, or 64 for version 2) followed by nothing.
QByteArray pmHeader(int version, int bpp, int width, int height, quint32 data, quint32 aux)
{
    // The fields land at fixed offsets: bpp at 6, width at 0x18, height at 0x1C, the data offset
    // at 0x20 and the auxiliary offset at 0x24. The broken cases below patch these offsets. The
    // byte after bpp is 8 only for a 16-bit header with a nonzero auxiliary offset.
    QByteArray h = "PM" + le(quint32(version), 2) + le(version >= 2 ? 64 : 48, 2) + char(bpp)
                   + char(bpp == 16 && aux ? 8 : 0) + le(0, 2) + le(0xFFFE, 2) + le(0, 4) + le(50, 4) + le(30, 4)
                   + le(quint32(width), 4) + le(quint32(height), 4) + le(data, 4) + le(aux, 4) + le(0, 8);
    if (version >= 2)
        h += hex("0069849086 18d701") + QByteArray(8, '\0');
    return h;
}

// There are 256 three-byte entries, 768 bytes in all. Entry i holds i, 255 − i and 7, which the
// tests read back as red, green and blue.
QByteArray palette()
{
    QByteArray p;
    for (int i = 0; i < 256; ++i)
        p += char(i) + QByteArray(1, char(255 - i)) + char(7);
    return p;
}

// 10 × 3, every command of the 8-bit scheme.
const char *const kStream8 = "01 faf9 fd0105 03 04 06"
                             "fc000708 ff01"
                             "fe07";
const std::vector<int> kPixels8 = {1, 0xF9, 5, 5, 5, 5, 5, 3, 4, 6,
                                   7, 8,    7, 8, 7, 8, 5, 3, 4, 6,
                                   1, 0xF9, 5, 5, 5, 5, 5, 3, 4, 6};

QByteArray pms8()
{
    // The palette follows the 48-byte header, so the auxiliary offset is 48 and the stream starts
    // at 48 + 768 = 816.
    return pmHeader(1, 8, 10, 3, 48 + 768, 48) + palette() + hex(kStream8);
}

QByteArray legacyPms8()
{
    // A header without the PM mark: six 16-bit fields and 20 zero bytes, 32 bytes in all, followed
    // by the same palette and stream.
    return le(50, 2) + le(30, 2) + le(59, 2) + le(32, 2) + le(1, 2) + le(0xFFFE, 2) + QByteArray(20, '\0')
           + palette() + hex(kStream8);
}

// 6 × 4, every command of the 16-bit scheme.
const char *const kStream16 = "3412 f8fef7 f902315b4e5b 2143"
                              "fd0000f8 fa fb 1100"
                              "fc0001000200 ff00"
                              "fe04";
const std::vector<quint16> kPixels16 = {0x1234, 0xF7FE, 0x2CC7, 0x2C66, 0x2CC7, 0x4321,
                                        0xF800, 0xF800, 0xF800, 0x2CC7, 0x2C66, 0x0011,
                                        0x0001, 0x0002, 0x0001, 0x0002, 0x2C66, 0x0011,
                                        0xF800, 0xF800, 0xF800, 0x2CC7, 0x2C66, 0x0011};
const char *const kAlpha16 = "fd0280 ff03 000102f8ff0506 fe03";
const std::vector<int> kAlpha = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                 0,    1,    2,    0xFF, 5,    6,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

QByteArray pms16(bool alpha)
{
    const QByteArray stream = hex(kStream16);
    if (!alpha)
        return pmHeader(1, 16, 6, 4, 48, 0) + stream;
    // With alpha, a version 2 header is used. The stream starts at 64 and the alpha stream follows
    // it directly, so the alpha offset is 64 plus the stream length.
    return pmHeader(2, 16, 6, 4, 64, 64 + quint32(stream.size())) + stream + hex(kAlpha16);
}

// Bit replication, as the format asks.
QRgb expand565(quint16 p)
{
    // Each channel is shifted up to 8 bits, and its top bits are repeated in the bottom ones. For
    // 0x2CC7, r = 5, g = 38 and b = 7 give (40 | 1, 152 | 2, 56 | 1) = (41, 154, 57), which the
    // test below asserts.
    const int r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

// Two 8-pixel columns, two lines, every command of the planar scheme.
QByteArray vsp()
{
    // The decoded size is 16 × 2: 7 − 5 = 2 columns of 8 pixels, and 22 − 20 = 2 lines. The header
    // is ten bytes and the palette 48, so the stream starts at 0x3A.
    QByteArray v = le(5, 2) + le(20, 2) + le(7, 2) + le(22, 2) + char(0) + char(7);
    for (int i = 0; i < 16; ++i)
        v += char(i) + QByteArray(1, char(15 - i)) + char(i / 2); // blue, red, green
    v += hex("0101aa 060301 0703f0 02000f81"   // column 0, planes 0–3
             "0001 0301 ff08 0501");           // column 1
    return v;
}

// The planes of vsp(), per column and plane, row 0 and row 1.
const quint8 kVspPlanes[2][4][2] = {{{0xAA, 0xAA}, {0x55, 0x55}, {0x03, 0xF0}, {0x0F, 0x81}},
                                    {{0xAA, 0xAA}, {0xAA, 0xAA}, {0xFF, 0x08}, {0xFF, 0x08}}};

std::vector<QRgb> somePixels(int count, bool alpha)
{
    // Seeded with the count, so equal counts always give equal pixels.
    std::mt19937 random(count);
    std::vector<QRgb> pixels;
    for (int i = 0; i < count; ++i) {
        const quint32 v = random();
        // Byte 0 is red, byte 1 green and byte 2 blue. The top byte is alpha, or 255 when the
        // picture has none.
        pixels.push_back(qRgba(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF),
                               alpha ? int(v >> 24) : 255));
    }
    return pixels;
}

TEST(PicturesPlugin, NamesItsThreeFormats)
{
    const SpiModule p("engine-pictures");
    EXPECT_EQ(p.info(0), "00IN");
    EXPECT_EQ(p.info(2), "*.pms");
    EXPECT_EQ(p.info(4), "*.qnt");
    EXPECT_EQ(p.info(6), "*.vsp");
    EXPECT_FALSE(p.info(7).isEmpty());
    EXPECT_EQ(p.info(8), "");
}

TEST(PicturesPlugin, PalettedPmsInBothHeaderKindsGivesIndicesAndColourTable)
{
    const SpiModule p("engine-pictures");
    for (const QByteArray &file : {pms8(), legacyPms8()}) {
        const SpiModule::Decoded d = p.picture(file);
        ASSERT_EQ(d.result, SPI_SUCCESS);
        EXPECT_EQ(d.bitCount, 8);
        ASSERT_EQ(d.image.size(), QSize(10, 3));
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(d.image.pixelIndex(i % 10, i / 10), kPixels8[size_t(i)]) << i;
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(d.image.color(i), qRgb(i, 255 - i, 7));
    }
}

TEST(PicturesPlugin, HighColourPmsExpandsRgb565AndCarriesItsAlphaPlane)
{
    const SpiModule p("engine-pictures");
    for (bool alpha : {false, true}) {
        const SpiModule::Decoded d = p.picture(pms16(alpha));
        ASSERT_EQ(d.result, SPI_SUCCESS);
        EXPECT_EQ(d.bitCount, alpha ? 32 : 24);
        ASSERT_EQ(d.image.size(), QSize(6, 4));
        for (int i = 0; i < 24; ++i) {
            const QRgb expected = expand565(kPixels16[size_t(i)]);
            const QRgb got = d.image.pixel(i % 6, i / 6);
            EXPECT_EQ(got & 0xFFFFFF, expected & 0xFFFFFF) << i;
            EXPECT_EQ(qAlpha(got), alpha ? kAlpha[size_t(i)] : 255) << i;
        }
    }
    // 0x2CC7, the worked example of the shared-high-bits command.
    EXPECT_EQ(expand565(0x2CC7), qRgb(41, 154, 57));
}

TEST(PicturesPlugin, VspGivesSixteenColourIndices)
{
    const SpiModule p("engine-pictures");
    const SpiModule::Decoded d = p.picture(vsp());
    ASSERT_EQ(d.result, SPI_SUCCESS);
    EXPECT_EQ(d.bitCount, 8);
    ASSERT_EQ(d.image.size(), QSize(16, 2));
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 2; ++y) {
            int index = 0;
            // Rebuilds each expected index from the planes: bit 7 − x % 8 of plane p's byte
            // becomes bit p of the index. At x = 0, y = 0, the column 0 bytes AA, 55, 03 and 0F
            // give bits 1, 0, 0 and 0, so the index is 1.
            for (int plane = 0; plane < 4; ++plane)
                index |= ((kVspPlanes[x / 8][plane][y] >> (7 - x % 8)) & 1) << plane;
            EXPECT_EQ(d.image.pixelIndex(x, y), index) << x << "," << y;
        }
    // The palette is stored blue, red, green, so entry i reads back as red 15 − i, green i / 2 and
    // blue i, each times 17.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(d.image.color(i), qRgb((15 - i) * 17, (i / 2) * 17, i * 17));
}

TEST(PicturesPlugin, QntWithAndWithoutAlphaAtOddSizes)
{
    const SpiModule p("engine-pictures");
    struct Case
    {
        int width, height;
        bool alpha;
        int version;
    } cases[] = {{3, 2, false, 1}, {5, 3, true, 1}, {1, 1, false, 1}, {4, 4, true, 0}, {7, 1, true, 1}};
    for (const Case &c : cases) {
        const std::vector<QRgb> pixels = somePixels(c.width * c.height, c.alpha);
        const SpiModule::Decoded d = p.picture(samples::qnt(c.width, c.height, pixels, true, c.alpha, c.version));
        ASSERT_EQ(d.result, SPI_SUCCESS) << c.width << "x" << c.height;
        EXPECT_EQ(d.bitCount, c.alpha ? 32 : 24);
        ASSERT_EQ(d.image.size(), QSize(c.width, c.height));
        for (int i = 0; i < c.width * c.height; ++i)
            EXPECT_EQ(d.image.pixel(i % c.width, i / c.width), pixels[size_t(i)]) << i;
    }
}

TEST(PicturesPlugin, AlphaOnlyQntIsGrey)
{
    const SpiModule p("engine-pictures");
    // A fixed sample with only an alpha plane, whose pixels read back as grey 10 × (i + 1) in row
    // order.
    const SpiModule::Decoded sample = p.picture(samples::oddHeightQnt());
    ASSERT_EQ(sample.result, SPI_SUCCESS);
    ASSERT_EQ(sample.image.size(), QSize(3, 3));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(sample.image.pixel(i % 3, i / 3), qRgb(10 * (i + 1), 10 * (i + 1), 10 * (i + 1)));

    const std::vector<QRgb> pixels = somePixels(6, true);
    // With colour off and alpha on, the grey levels must equal the alpha values given to the
    // builder.
    const SpiModule::Decoded d = p.picture(samples::qnt(2, 3, pixels, false, true));
    ASSERT_EQ(d.result, SPI_SUCCESS);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(qGray(d.image.pixel(i % 2, i / 2)), qAlpha(pixels[size_t(i)]));
}

TEST(PicturesPlugin, ReadsFromAFileAtAnOffset)
{
    const SpiModule p("engine-pictures");
    const QString path = testenv::freshFolder(QStringLiteral("pictures")) + QStringLiteral("/a.pms");
    testenv::writeFile(path, pms16(true));
    EXPECT_TRUE(p.supportsFile(path));
    const SpiModule::Decoded d = p.pictureFile(path);
    ASSERT_EQ(d.result, SPI_SUCCESS);
    EXPECT_EQ(d.image.pixel(0, 0) & 0xFFFFFF, expand565(0x1234) & 0xFFFFFF);
    // A missing file gives an error result.
    EXPECT_NE(p.pictureFile(path + QStringLiteral(".missing")).result, SPI_SUCCESS);
}

TEST(PicturesPlugin, ClaimsMagicLessFormatsOnlyUnderTheirExtension)
{
    const SpiModule p("engine-pictures");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool supported;
    } cases[] = {
        {"x.dat", pms8(), true},         {"x.dat", samples::qnt(1, 1, somePixels(1, false), true, false), true},
        {"X.PMS", legacyPms8(), true},   {"x.dat", legacyPms8(), false},
        {"CG01.VSP", vsp(), true},       {"x.pms", vsp(), false},
        {"x.pms", QByteArray(4096, 'a'), false}, {"x.vsp", QByteArray(100, '\xff'), false},
        {"x.bmp", "BM" + QByteArray(100, '\0'), false},
    };
    // PMS with the PM mark, and QNT, are claimed under any name. Legacy PMS and VSP are claimed
    // only under .pms or .vsp, and the upper-case names show that the extension match ignores
    // case. Bytes that merely sit under such a name are refused, and the file on disk must give
    // the same answer as the bytes.
    for (const Case &c : cases) {
        EXPECT_EQ(p.supportsBytes(c.name, c.bytes), c.supported) << c.name;
        const QString path = testenv::freshFolder(QStringLiteral("claims")) + u'/' + QString::fromLatin1(c.name);
        testenv::writeFile(path, c.bytes);
        EXPECT_EQ(p.supportsFile(path), c.supported) << c.name;
    }
}

TEST(PicturesPlugin, BrokenPicturesGiveTheErrorReturn)
{
    const SpiModule p("engine-pictures");
    // Each of these decodes as a whole file, so every proper prefix, down to the empty one, must
    // give an error.
    const QByteArray valid[] = {pms8(), legacyPms8(), pms16(false), pms16(true), vsp(), samples::oddHeightQnt(),
                                samples::qnt(5, 3, somePixels(15, true), true, true)};
    // Any cut ends a stream early or cuts a header, a palette or a zlib stream.
    for (const QByteArray &file : valid)
        for (qsizetype size = 0; size < file.size(); ++size)
            EXPECT_NE(p.picture(file.left(size)).result, SPI_SUCCESS) << file.left(4).toHex().constData() << " " << size;

    // Takes the file by value, so each case patches its own copy.
    const auto with = [](QByteArray file, int at, const QByteArray &bytes) { return file.replace(at, bytes.size(), bytes); };
    // The PMS offsets follow pmHeader: 0x18 is the width, 0x20 the data offset and 0x24 the
    // auxiliary offset. 0x30 is the first stream byte of a version 1 16-bit file, and 0x3A is the
    // first stream byte of vsp(). The QNT offsets refer to the header of samples::oddHeightQnt.
    const QByteArray broken[] = {
        with(pms8(), 0x18, le(11, 4)),                 // rows no longer fit the runs
        with(pms8(), 0x20, le(0x7FFFFFFF, 4)),         // data offset past the end
        with(pms8(), 0x24, le(0xFFFFFF00, 4)),         // palette past the end
        with(pms8(), 0x18, le(0xFFFFFFFF, 4)),         // gigantic
        with(pms8(), 0x06, QByteArray(1, char(24))),   // unknown depth
        with(pms16(false), 0x30, hex("fa")),           // up-right copy on row 0
        with(pms16(true), 0x24, le(0xFFFFFFF0, 4)),    // alpha past the end
        with(vsp(), 0x3A, hex("00ff")),                // run past the plane
        with(vsp(), 0x04, le(4, 2)),                   // right edge left of the left edge
        pmHeader(1, 8, 10, 3, 48 + 768, 48) + palette() + hex("ff07"), // copy from above row 0
        with(samples::oddHeightQnt(), 0x28, le(0x10, 4)),             // alpha stream cut short
        with(samples::oddHeightQnt(), 0x24, le(0x10, 4)),             // sizes past the end
        with(samples::oddHeightQnt(), 0x14, le(0x10000, 4)),          // more pixels than the stream holds
        with(samples::oddHeightQnt(), 0x08, le(8, 4)),                // header size too short
        with(samples::oddHeightQnt(), 0x28, le(0, 4)),                // no data at all
    };
    for (const QByteArray &file : broken)
        EXPECT_NE(p.picture(file).result, SPI_SUCCESS) << file.left(8).toHex().constData();
}

} // namespace
