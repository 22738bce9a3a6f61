#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The picture object that the plug-in host draws into and the conversion
// saves: the pixels and the pixel format the bitmap has. A picture loaded as
// a BMP keeps the bit depth of its file; one drawn from a plug-in's output
// takes the display's format, true colour.
struct Bitmap
{
    static constexpr int kDisplayBits = 32;

    QImage image;
    int bitsPerPixel = kDisplayBits;

    bool isEmpty() const { return image.isNull(); }
};

namespace bitmap {

// A BMP file or BMP bytes; false (the bitmap unchanged) when they do not load.
bool loadBmpFile(Bitmap &bitmap, const QString &path);
bool loadBmpBytes(Bitmap &bitmap, const char *data, qsizetype size);

// A device-independent bitmap as plug-ins hand it back: a BITMAPINFOHEADER
// with its colour table, and the rows bottom-up, each padded to 4 bytes.
// False when the header is not one we can draw or the bits are too few.
QImage imageFromDib(const char *info, size_t infoSize, const char *bits, size_t bitsSize);
bool drawDib(Bitmap &bitmap, const char *info, size_t infoSize, const char *bits, size_t bitsSize);

// Writes the bitmap as a BMP file: 8 bits per pixel with its colour table
// when it has that format, 24 bits otherwise. Throws Error::cannotWrite.
void saveBmp(const Bitmap &bitmap, const QString &path);

} // namespace bitmap
