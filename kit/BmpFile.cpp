#include "BmpFile.h"

#include "AtomicFile.h"
#include "Bmp.h"
#include "Error.h"
#include "FormatBytes.h"

namespace bmpfile {

namespace {

// A 32-bit BMP with the plain (BI_RGB) layout keeps alpha in the fourth byte
// of each pixel by custom; Qt reads such files as opaque. All zeros there
// means the byte is unused. Returns the picture with that alpha, or a null
// image when there is none.
QImage plainAlpha(engine::ByteView bytes, const QImage &decoded)
{
    const quint32 infoSize = bytes.u32(14);
    // 14 bytes of file header, then an info header of 40 bytes or more.
    if (infoSize < 40 || !bytes.has(0, 14 + 40) || bytes.u16(28) != 32 || bytes.u32(30) != 0)
        return {};
    const qint64 width = qint32(bytes.u32(18));
    const qint64 height = qint32(bytes.u32(22));
    const qint64 rows = height < 0 ? -height : height;
    const qint64 offset = bytes.u32(10);
    if (width != decoded.width() || rows != decoded.height() || offset + 4 * width * rows > qint64(bytes.size))
        return {};
    QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    bool any = false;
    for (qint64 row = 0; row < rows; ++row) {
        const qint64 y = height < 0 ? row : rows - 1 - row; // stored bottom-up unless negative
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            const quint8 alpha = bytes.data[offset + 4 * (row * width + x) + 3];
            any = any || alpha != 0;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return any ? image : QImage();
}

} // namespace

Bitmap read(const QString &path)
{
    const QByteArray file = atomicfile::readAll(path);
    const engine::ByteView bytes = formatbytes::view(file);
    // Told before Qt reads it: Qt draws missing rows black and warns in English.
    if (engine::bmp::cutShort(bytes))
        throw Error(QStringLiteral("ファイル \"%1\" は途中で切れています: ヘッダが示す画素データがありません").arg(path));
    QImage decoded;
    if (file.size() < 30 || !file.startsWith("BM") || !decoded.loadFromData(file, "BMP"))
        throw Error(QStringLiteral("ファイル \"%1\" は BMP として読めません").arg(path));
    const quint32 infoSize = bytes.u32(14);
    const int bitCount = bytes.u16(infoSize == 12 ? 24 : 28);

    Bitmap bitmap;
    if (bitCount == 8 && decoded.format() == QImage::Format_Indexed8) {
        bitmap.paletted8 = true;
        bitmap.image = decoded;
        return bitmap;
    }
    if (decoded.hasAlphaChannel()) {
        bitmap.hasAlpha = true;
        bitmap.image = decoded.convertToFormat(QImage::Format_ARGB32);
        return bitmap;
    }
    if (QImage withAlpha = plainAlpha(bytes, decoded); !withAlpha.isNull()) {
        bitmap.hasAlpha = true;
        bitmap.image = withAlpha;
        return bitmap;
    }
    bitmap.image = decoded.convertToFormat(QImage::Format_RGB32);
    return bitmap;
}

} // namespace bmpfile
