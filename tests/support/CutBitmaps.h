#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// BMP files short of what their headers promise, for the readers that must
// refuse them: a whole 24-bit picture, then the same file cut in the ways a
// broken copy or download leaves it.
namespace cutbitmaps {

struct Cut
{
    QString name;     // the file name to save it under
    QByteArray bytes;
    bool whole;       // the one file that is no cut
};

inline QByteArray put32(QByteArray bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i) & 0xff);
    return bytes;
}

inline QList<Cut> cases()
{
    QImage picture(8, 6, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    QByteArray whole;
    QBuffer buffer(&whole);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return {
        {QStringLiteral("whole.bmp"), whole, true},
        {QStringLiteral("row-short.bmp"), whole.left(whole.size() - 24), false},
        {QStringLiteral("byte-short.bmp"), whole.left(whole.size() - 1), false},
        {QStringLiteral("no-pixels.bmp"), whole.left(54), false},
        {QStringLiteral("offset-past-end.bmp"), put32(whole, 10, quint32(whole.size()) + 100), false},
    };
}

} // namespace cutbitmaps
