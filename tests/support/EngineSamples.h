/*
 * Builds sample engine files as byte arrays for tests. There are two fixed samples: an archive
 * laid out by offset into a zero-filled buffer, and a prebuilt odd-height QNT. The third sample is
 * a QNT generator that turns a pixel list into prediction residuals on an even-sized grid, packs
 * the colour residuals plane by plane in 2×2 blocks, compresses each stream and puts a
 * little-endian header in front. The generator reads pixels row-major as width × height, so the
 * vector must hold at least that many entries.
 */
#pragma once

#include <QByteArray>
#include <QRgb>

#include <vector>

// Sample files of the engine's formats, byte for byte as the format
// reference quotes them.
namespace samples {

// A single-volume archive: link 1 "a.txt" ("content"), link 2 free, link 3
// "very_long_file_name.txt" ("ok"), both stamped 1996-12-19 00:00:00 UTC.
inline QByteArray expectedAld()
{
    // Each gap between the written records stays zero, and the size is fixed at 1040 bytes.
    QByteArray f(1040, '\0');
    // The replacement covers exactly as many bytes as the decoded hex, so each record overwrites
    // in place and the file's length never changes.
    const auto put = [&](int at, const char *hex) { f.replace(at, QByteArray::fromHex(hex).size(), QByteArray::fromHex(hex)); };
    put(0x000, "010000020000030000040000");
    put(0x100, "010100000000010200");
    put(0x200, "20000000070000000040ba933fedbb01612e747874");
    put(0x220, "636f6e74656e74");
    put(0x300, "30000000020000000040ba933fedbb01");
    put(0x310, "766572795f6c6f6e675f66696c655f6e616d652e747874");
    put(0x330, "6f6b");
    put(0x400, "4e4c0100100000000102");
    return f;
}

inline constexpr qint64 kExpectedAldTime = 850953600;

// A 3×3 alpha-only QNT whose stream is one row short; it decodes to the
// grey picture 10 20 30 / 40 50 60 / 70 80 90.
inline QByteArray oddHeightQnt()
{
    return QByteArray::fromHex("514e5400010000003400000000000000" "00000000030000000300000018000000"
                               "01000000000000001100000000000000" "00000000789ce3faf68de1d19b37600c"
                               "002fe2076b");
}

// RGB(A) pixels → a QNT file (version 1, or 0), filtered, packed and
// compressed as the format describes; alpha-only without colour.
inline QByteArray qnt(int width, int height, const std::vector<QRgb> &pixels, bool colour, bool alpha, int version = 1)
{
    // Both sides are rounded up to even, so width 3 gives a padded width of 4; the padding cells
    // keep residual 0.
    const int w2 = (width + 1) & ~1, h2 = (height + 1) & ~1;
    const auto residuals = [&](auto channelOf) {
        std::vector<quint8> d(size_t(w2 * h2), 0);
        const auto v = [&](int x, int y) { return int(channelOf(pixels[size_t(y * width + x)])); };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Left neighbour on the first row, upper neighbour in the first column, otherwise
                // the truncated mean of the two. For example, above 10 and left 20 give 15, and a
                // value of 25 then stores 15−25 = −10, which wraps to 246.
                int prediction = 0;
                if (y == 0 && x > 0)
                    prediction = v(x - 1, y);
                else if (x == 0 && y > 0)
                    prediction = v(x, y - 1);
                else if (x > 0)
                    prediction = (v(x, y - 1) + v(x - 1, y)) / 2;
                // The first sample is stored as it is.
                d[size_t(y * w2 + x)] = quint8(x == 0 && y == 0 ? v(x, y) : prediction - v(x, y));
            }
        return d;
    };
    // qCompress puts a 4-byte length before the zlib stream, and mid(4) cuts it off.
    const auto zlib = [](const QByteArray &raw) { return qCompress(raw, 9).mid(4); };
    QByteArray colourStream, alphaStream;
    if (colour) {
        QByteArray planes(3 * w2 * h2, '\0');
        // The planes are stored in the order blue, green, red.
        const std::vector<quint8> channels[3] = {residuals([](QRgb p) { return qBlue(p); }),
                                                 residuals([](QRgb p) { return qGreen(p); }),
                                                 residuals([](QRgb p) { return qRed(p); })};
        // Each plane is a run of 2×2 blocks, with the cells inside a block taken column by column.
        // For example, with a padded width of 4, x=3 and y=2 lands in block 1·2+1 = 3, at byte 12
        // + 2·1 + 0 = 14 of the plane.
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < h2; ++y)
                for (int x = 0; x < w2; ++x)
                    planes[c * w2 * h2 + 4 * ((y / 2) * (w2 / 2) + x / 2) + 2 * (x % 2) + y % 2] =
                        char(channels[c][size_t(y * w2 + x)]);
        colourStream = zlib(planes);
    }
    if (alpha) {
        // The alpha residuals are not block-packed; they are stored row by row over the padded
        // grid.
        const std::vector<quint8> a = residuals([](QRgb p) { return qAlpha(p); });
        alphaStream = zlib(QByteArray(reinterpret_cast<const char *>(a.data()), qsizetype(a.size())));
    }
    // Writes the lowest byte first, taking as many bytes as asked for.
    const auto le = [](quint32 value, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b.append(char((value >> (8 * i)) & 0xFF));
        return b;
    };
    const QByteArray fields = le(3, 4) + le(4, 4) + le(quint32(width), 4) + le(quint32(height), 4) + le(24, 4)
                              + le(1, 4) + le(quint32(colourStream.size()), 4) + le(quint32(alphaStream.size()), 4);
    // The version 1 header stores its own length, 52 = 4+4+4+32+8. The version 0 header leaves
    // that field out and is 48 bytes long.
    const QByteArray head = version == 0 ? "QNT" + QByteArray(1, '\0') + le(0, 4) + fields + QByteArray(8, '\0')
                                         : "QNT" + QByteArray(1, '\0') + le(1, 4) + le(52, 4) + fields
                                               + QByteArray(8, '\0');
    // A stream that was not asked for is empty, so its size field reads 0 and it adds nothing
    // after the header.
    return head + colourStream + alphaStream;
}

} // namespace samples
