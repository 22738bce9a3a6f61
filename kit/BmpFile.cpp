#include "BmpFile.h"

#include "AtomicFile.h"
#include "Error.h"

namespace bmpfile {

namespace {

quint32 le(const QByteArray &bytes, qsizetype at, int count)
{
    quint32 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

// A 32-bit BMP with the plain (BI_RGB) layout keeps alpha in the fourth byte
// of each pixel by custom; Qt reads such files as opaque. All zeros there
// means the byte is unused. Returns the picture with that alpha, or a null
// image when there is none.
QImage plainAlpha(const QByteArray &bytes, const QImage &decoded)
{
    const quint32 infoSize = le(bytes, 14, 4);
    if (infoSize < 40 || le(bytes, 28, 2) != 32 || le(bytes, 30, 4) != 0)
        return {};
    const qint64 width = qint32(le(bytes, 18, 4));
    const qint64 height = qint32(le(bytes, 22, 4));
    const qint64 rows = height < 0 ? -height : height;
    const qint64 offset = le(bytes, 10, 4);
    if (width != decoded.width() || rows != decoded.height() || offset + 4 * width * rows > bytes.size())
        return {};
    QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    bool any = false;
    for (qint64 row = 0; row < rows; ++row) {
        const qint64 y = height < 0 ? row : rows - 1 - row; // stored bottom-up unless negative
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            const quint8 alpha = quint8(bytes.at(offset + 4 * (row * width + x) + 3));
            any = any || alpha != 0;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return any ? image : QImage();
}

} // namespace

Bitmap read(const QString &path)
{
    const QByteArray bytes = atomicfile::readAll(path);
    QImage decoded;
    if (bytes.size() < 30 || !bytes.startsWith("BM") || !decoded.loadFromData(bytes, "BMP"))
        throw Error(QStringLiteral("ファイル \"%1\" は BMP として読めません").arg(path));
    const quint32 infoSize = le(bytes, 14, 4);
    const int bitCount = int(le(bytes, infoSize == 12 ? 24 : 28, 2));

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
