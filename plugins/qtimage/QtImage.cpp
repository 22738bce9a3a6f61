// An image plug-in that decodes through Qt's image readers. It reports one
// format per GetPluginInfo pair, only those the installed readers handle.
#include "Bmp.h"
#include "SpiSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace {

constexpr int kLargestPictureMiB = 16384 * 16384 * 4 / (1024 * 1024);

struct Known
{
    const char *reader;
    spi::Format format;
};

const Known kKnown[] = {
    {"png", {"*.png", "PNG"}},
    {"jpeg", {"*.jpg;*.jpeg;*.jpe", "JPEG"}},
    {"gif", {"*.gif", "GIF"}},
    {"bmp", {"*.bmp;*.dib", "Windows Bitmap"}},
    {"tiff", {"*.tif;*.tiff", "TIFF"}},
    {"webp", {"*.webp", "WebP"}},
};

const std::vector<spi::Format> &formats()
{
    static const std::vector<spi::Format> table = [] {
        const QList<QByteArray> installed = QImageReader::supportedImageFormats();
        std::vector<spi::Format> result;
        for (const Known &known : kKnown)
            if (installed.contains(known.reader))
                result.push_back(known.format);
        return result;
    }();
    return table;
}

bool isKnownFormat(const QByteArray &format)
{
    for (const Known &known : kKnown)
        if (format == known.reader)
            return true;
    return false;
}

QByteArray formatOf(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

int handOverImage(QImage image, void **pHBInfo, void **pHBm)
{
    int bitCount;
    std::vector<unsigned char> quads;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB) {
        image = image.convertToFormat(QImage::Format_Indexed8);
        bitCount = 8;
        for (QRgb colour : image.colorTable())
            quads.insert(quads.end(), {uchar(qBlue(colour)), uchar(qGreen(colour)), uchar(qRed(colour)), 0});
    } else {
        // B, G, R and straight alpha: what Qt's 32-bit formats hold already
        // (opaque pictures with alpha 255), so most pictures need no
        // conversion, only their rows turned over.
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
        bitCount = 32;
    }
    if (image.isNull())
        return SPI_NO_MEMORY;
    const int width = image.width(), height = image.height();
    const size_t stride = spi::dibStride(width, bitCount);
    auto *bits = static_cast<uchar *>(std::malloc(stride * size_t(height)));
    if (!bits)
        return SPI_NO_MEMORY;
    const size_t rowBytes = size_t(width) * size_t(bitCount / 8);
    for (int y = 0; y < height; ++y) {
        uchar *row = bits + size_t(height - 1 - y) * stride;
        std::memcpy(row, image.constScanLine(y), rowBytes);
        std::memset(row + rowBytes, 0, stride - rowBytes);
    }
    const std::vector<unsigned char> info = spi::bitmapInfo(width, height, bitCount, quads);
    *pHBInfo = spi::handOver(info.data(), info.size());
    *pHBm = bits;
    return SPI_SUCCESS;
}

} // namespace

extern "C" {

int GetPluginInfo(int infono, char *buf, int buflen)
{
    return spi::pluginInfo(infono, buf, buflen, "00IN", "Qt image reader plug-in", formats());
}

int IsSupported(const char *, intptr_t dw)
{
    const std::string head = spi::head(dw);
    return isKnownFormat(formatOf(QByteArray(head.data(), qsizetype(head.size())))) ? 1 : 0;
}

int GetPicture(const char *buf, intptr_t len, unsigned int flag, void **pHBInfo, void **pHBm,
               SpiProgressCallback, intptr_t)
{
    QByteArray bytes;
    if (flag & SPI_INPUT_MEMORY) {
        if (!buf || len <= 0)
            return SPI_BROKEN_DATA;
        bytes = QByteArray::fromRawData(buf, qsizetype(len));
    } else {
        // The picture is taken from where it starts in the file, whole: a
        // BMP is judged by its size before it is read.
        QFile file(QFile::decodeName(buf));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(len)))
            return SPI_READ_ERROR;
        bytes = file.readAll();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Qt's readers stop at 256 MiB of pixels; PIXA takes pictures up to
    // 16384 x 16384 at 32 bits.
    QImageReader::setAllocationLimit(kLargestPictureMiB);
    QImageReader reader(&buffer);
    if (!isKnownFormat(reader.format()))
        return SPI_UNKNOWN_FORMAT;
    // Qt draws the rows a cut-off BMP lacks as black.
    if (reader.format() == "bmp"
        && engine::bmp::cutShort({reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())}))
        return SPI_BROKEN_DATA;
    QImage image;
    if (!reader.read(&image))
        return SPI_BROKEN_DATA;
    return handOverImage(std::move(image), pHBInfo, pHBm);
}

} // extern "C"
