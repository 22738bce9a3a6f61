/*
 * Reads BMP files through Qt's reader, turns plug-ins' device-independent bitmaps into images and
 * writes bitmaps back as BMP files. loadBmp refuses a file whose pixel data is cut short, and
 * records the file's own bit depth in the bitmap. drawDib records the display's depth instead,
 * whatever the DIB's depth. saveBmp uses that field to choose its path: an 8-bit indexed picture
 * is written by hand with its colour table, and anything else goes through Qt as 24 bits.
 */
#include "Bitmap.h"

#include "Bmp.h"
#include "DibLayout.h"
#include "Error.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>

namespace bitmap {

namespace {

// The bit depth written in a BMP's info header; 0 when it is not a BMP.
int bmpBitCount(const QByteArray &head)
{
    // 30 bytes cover the two-byte field at offset 28; the info header's size is the low half of
    // the 32-bit field at 14, and the bit count follows it at 24 in the 12-byte header or at 28 in
    // longer ones.
    if (head.size() < 30 || !head.startsWith("BM"))
        return 0;
    auto u16 = [&](int at) { return int(uchar(head[at])) | int(uchar(head[at + 1])) << 8; };
    const int headerSize = u16(14);
    return headerSize == 12 ? u16(24) : u16(28); // the old OS/2 header is shorter
}

bool loadBmp(Bitmap &bitmap, const QByteArray &bytes)
{
    // Qt would draw the rows a cut-off file lacks as black.
    if (engine::bmp::cutShort({reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())}))
        return false;
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    // Qt's readers stop at 256 MiB of pixels, below the largest picture the
    // host takes.
    QImageReader::setAllocationLimit(int(kMaxDibPixels * 4 / (1024 * 1024)));
    QImageReader reader(&device, "bmp");
    QImage image;
    if (!reader.read(&image))
        return false;
    bitmap.image = image;
    // A file that Qt reads but that lacks the "BM" start records a depth of 0.
    bitmap.bitsPerPixel = bmpBitCount(bytes.left(32));
    return true;
}

} // namespace

bool loadBmpFile(Bitmap &bitmap, const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && loadBmp(bitmap, file.readAll());
}

bool loadBmpBytes(Bitmap &bitmap, const char *data, qsizetype size)
{
    // fromRawData does not copy, so data must stay valid until this call returns.
    return loadBmp(bitmap, QByteArray::fromRawData(data, size));
}

QImage imageFromDib(const char *info, size_t infoSize, const char *bits, size_t bitsSize)
{
    const std::optional<DibLayout> layout = dibLayout(info, infoSize);
    if (!layout || bitsSize < layout->bitsSize())
        return {};
    const bool topDown = layout->topDown;
    const int width = layout->width, height = layout->height, depth = layout->depth;
    const size_t stride = layout->stride;

    // Indexed depths are unpacked to one byte per pixel; 24 and 32 bits keep the DIB's blue,
    // green, red byte order, which these formats read directly.
    QImage::Format format;
    switch (depth) {
    case 1: case 4: case 8: format = QImage::Format_Indexed8; break;
    case 16: format = QImage::Format_RGB555; break;
    case 24: format = QImage::Format_BGR888; break;
    case 32: format = QImage::Format_ARGB32; break;
    default: return {};
    }
    QImage image(width, height, format);
    if (image.isNull())
        return {};
    if (depth <= 8) {
        QList<QRgb> table;
        // The colour table follows the header as blue, green, red and a reserved byte per entry.
        const auto *quads = reinterpret_cast<const uchar *>(info) + layout->headerSize;
        for (size_t i = 0; i < layout->colours; ++i)
            table << qRgb(quads[i * 4 + 2], quads[i * 4 + 1], quads[i * 4]);
        // The table is padded to 2^depth entries, so every index the pixels can hold has a colour;
        // a 4-bit DIB with 10 colours gets 6 black ones.
        while (table.size() < (1 << depth))
            table << qRgb(0, 0, 0);
        image.setColorTable(table);
    }
    bool allClear = true, allOpaque = true;
    for (int y = 0; y < height; ++y) {
        // Stored rows run bottom-up unless topDown, so row y 0 reads the last stored row.
        const auto *source = reinterpret_cast<const uchar *>(bits) + size_t(topDown ? y : height - 1 - y) * stride;
        uchar *target = image.scanLine(y);
        if (depth >= 8) {
            std::memcpy(target, source, size_t(width) * size_t(depth / 8));
        } else {
            // The leftmost pixel sits in the high bits: at depth 4, x 2 is the high nibble of byte
            // 1 and x 3 its low nibble.
            const int perByte = 8 / depth;
            const int mask = (1 << depth) - 1;
            for (int x = 0; x < width; ++x)
                target[x] = (source[x / perByte] >> ((perByte - 1 - x % perByte) * depth)) & mask;
        }
        // Scanning stops once neither flag can still hold.
        if (depth == 32 && (allClear || allOpaque)) {
            // all keeps only the bits every pixel shares, any collects bits some pixel sets: the
            // top byte of all is 0xff only when each alpha is opaque, and the top byte of any is 0
            // only when each alpha is 0.
            uint32_t all = 0xffffffffu, any = 0;
            const auto *pixels = reinterpret_cast<const uint32_t *>(target);
            for (int x = 0; x < width; ++x) {
                all &= pixels[x];
                any |= pixels[x];
            }
            allClear = allClear && (any >> 24) == 0;
            allOpaque = allOpaque && (all >> 24) == 0xff;
        }
    }
    // An opaque picture has no alpha; nor does one whose fourth bytes are all
    // 0, which many decoders leave so in pictures without transparency.
    if (depth == 32 && (allClear || allOpaque))
        image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

bool drawDib(Bitmap &bitmap, const char *info, size_t infoSize, const char *bits, size_t bitsSize)
{
    QImage image = imageFromDib(info, infoSize, bits, bitsSize);
    if (image.isNull())
        return false;
    bitmap.image = std::move(image);
    // Since this is not 8, saveBmp writes a drawn picture as 24 bits even when the DIB was
    // indexed.
    bitmap.bitsPerPixel = Bitmap::kDisplayBits;
    return true;
}

// Qt's writer turns a picture of few colours into a 4-bit or 1-bit file, so
// eight bits are written here.
QByteArray eightBitBmp(const QImage &image)
{
    const QList<QRgb> table = image.colorTable();
    const int width = image.width(), height = image.height();
    // Rows are padded to 4 bytes: a width of 5 gives 8.
    const uint32_t stride = (uint32_t(width) + 3) & ~3u;
    // File header 14, info header 40, then 4 bytes per colour: 256 colours put the pixels at 1078.
    const uint32_t offset = 14 + 40 + uint32_t(table.size()) * 4;
    QByteArray file;
    auto u16 = [&](uint32_t v) { file.append(char(v & 0xff)).append(char(v >> 8 & 0xff)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
    file.append("BM");
    u32(offset + stride * uint32_t(height));
    u32(0);
    u32(offset);
    // A positive height marks rows stored bottom-up; 1 plane, 8 bits, compression 0 for none.
    u32(40), u32(uint32_t(width)), u32(uint32_t(height)), u16(1), u16(8), u32(0);
    // Image size, the two resolution fields, colours used as the table's size, and 0 important
    // colours.
    u32(stride * uint32_t(height)), u32(3780), u32(3780), u32(uint32_t(table.size())), u32(0);
    for (QRgb colour : table)
        file.append(char(qBlue(colour))).append(char(qGreen(colour))).append(char(qRed(colour))).append('\0');
    for (int y = height - 1; y >= 0; --y) {
        // Only width bytes of each scan line are taken, not Qt's own padding, then zeros pad to
        // stride.
        file.append(reinterpret_cast<const char *>(image.constScanLine(y)), width);
        file.append(qsizetype(stride) - width, '\0');
    }
    return file;
}

void saveBmp(const Bitmap &bitmap, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error::cannotWrite(path, errno);
    bool written;
    if (bitmap.bitsPerPixel == 8 && bitmap.image.format() == QImage::Format_Indexed8) {
        const QByteArray bytes = eightBitBmp(bitmap.image);
        written = file.write(bytes) == bytes.size();
    } else {
        // Qt writes true colour as 24 bits, as the kit expects.
        written = QImageWriter(&file, "bmp").write(bitmap.image.convertToFormat(QImage::Format_RGB888));
    }
    if (!written || !file.flush())
        throw Error::cannotWrite(path, file.error() == QFile::NoError ? EIO : errno);
}

} // namespace bitmap
