/*
 * Loads a built plug-in with dlopen and resolves its exported functions by name. The query methods
 * wrap the picture and archive entry points and turn their malloc'd output blocks into Qt values,
 * freeing each block afterwards. A failed load only marks the test failed, so entry() returns null
 * and the methods that call through it must not be used after that.
 */
#pragma once

#include "spi.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// A built plug-in (build/bin/<name>.spi) loaded the way a host loads it and
// called through its entry points only.
class SpiModule
{
public:
    explicit SpiModule(const char *name)
    {
        const QByteArray path = QByteArray(VESK_BIN_DIR) + "/" + name + ".spi";
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
        // at the first call.
        m_handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        // This check does not stop the test, so the module stays usable as an object with a null
        // handle.
        EXPECT_NE(m_handle, nullptr) << dlerror();
    }
    ~SpiModule()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    // Copying is deleted because two copies would call dlclose on the same handle.
    SpiModule(const SpiModule &) = delete;
    SpiModule &operator=(const SpiModule &) = delete;

    template<typename F>
    F entry(const char *name) const
    {
        return m_handle ? reinterpret_cast<F>(dlsym(m_handle, name)) : nullptr;
    }

    QByteArray info(int number) const
    {
        char buf[256] = {};
        // The count the plug-in returns sets the length of the result; the zeroed buffer holds up
        // to 256 bytes.
        const int n = entry<SpiGetPluginInfo>("GetPluginInfo")(number, buf, sizeof buf);
        return QByteArray(buf, n);
    }

    // Asked with an open descriptor, as for a file on disk.
    bool supportsFile(const QString &path) const
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        // The open descriptor goes in the second argument, the same slot that supportsBytes fills
        // with a pointer.
        const bool yes = entry<SpiIsSupported>("IsSupported")(QFile::encodeName(path).constData(), fd) != 0;
        ::close(fd);
        return yes;
    }
    // Asked with the first bytes, as for an archive member.
    bool supportsBytes(const char *name, const QByteArray &bytes) const
    {
        QByteArray head = bytes.left(SPI_HEAD_SIZE);
        // The head is padded with zeros to exactly SPI_HEAD_SIZE bytes, so a short member still
        // gives the plug-in a full head to read.
        head.append(QByteArray(SPI_HEAD_SIZE - head.size(), '\0'));
        return entry<SpiIsSupported>("IsSupported")(name, intptr_t(head.constData())) != 0;
    }

    struct Decoded
    {
        // Stays SPI_NOT_IMPLEMENTED until a call actually returns a result.
        int result = SPI_NOT_IMPLEMENTED;
        int bitCount = 0;
        QImage image; // Indexed8 with the colour table, RGB888 or ARGB32
    };

    Decoded picture(const QByteArray &bytes) const
    {
        return decode(bytes.constData(), bytes.size(), SPI_INPUT_MEMORY);
    }
    Decoded pictureFile(const QString &path) const
    {
        const QByteArray name = QFile::encodeName(path);
        // A length of 0 and flag 0 ask the plug-in to read the named file from disk itself.
        return decode(name.constData(), 0, 0);
    }

    struct Listing
    {
        int result = SPI_NOT_IMPLEMENTED;
        std::vector<SpiFileInfo> members;
    };
    Listing archive(const QString &path) const
    {
        Listing listing;
        void *block = nullptr;
        // The block is released with std::free, so the plug-in has to allocate it with malloc.
        listing.result = entry<SpiGetArchiveInfo>("GetArchiveInfo")(QFile::encodeName(path).constData(), 0, 0,
                                                                     &block);
        // The list ends at the first record whose method starts with a zero byte; a null block
        // gives an empty list.
        for (auto *r = static_cast<const SpiFileInfo *>(block); r && r->method[0]; ++r)
            listing.members.push_back(*r);
        std::free(block);
        return listing;
    }
    // The member's bytes in memory; size as listed.
    QByteArray file(const QString &archive, const SpiFileInfo &member, int *result = nullptr) const
    {
        void *block = nullptr;
        // The address of block is passed as the destination, and the plug-in stores its allocated
        // buffer's pointer there.
        const int r = entry<SpiGetFile>("GetFile")(QFile::encodeName(archive).constData(), member.position,
                                                   reinterpret_cast<char *>(&block), SPI_OUTPUT_MEMORY, nullptr, 0);
        if (result)
            *result = r;
        // Copies exactly the listed filesize, whatever the plug-in actually allocated.
        const QByteArray bytes = block ? QByteArray(static_cast<const char *>(block), member.filesize) : QByteArray();
        std::free(block);
        return bytes;
    }

private:
    Decoded decode(const char *source, intptr_t length, unsigned flag) const
    {
        Decoded d;
        void *info = nullptr, *bits = nullptr;
        d.result = entry<SpiGetPicture>("GetPicture")(source, length, flag, &info, &bits, nullptr, 0);
        // Only success is converted; any other result leaves a null image and a bitCount of 0.
        if (d.result == SPI_SUCCESS)
            d.image = toImage(static_cast<const uint8_t *>(info), static_cast<const uint8_t *>(bits), d.bitCount);
        std::free(info);
        std::free(bits);
        return d;
    }

    // Converts a bottom-up BITMAPINFOHEADER picture of 8, 24 or 32 bits into a top-down QImage and
    // reports its bit depth through bitCount.
    static QImage toImage(const uint8_t *info, const uint8_t *bits, int &bitCount)
    {
        SpiBitmapInfoHeader h;
        // The header is copied out so that it can be read at any alignment.
        std::memcpy(&h, info, sizeof h);
        bitCount = h.biBitCount;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_GT(h.biHeight, 0);
        const int w = h.biWidth, ht = h.biHeight;
        // Rows are padded to whole 4-byte words; for example, width 3 at 24 bits gives
        // (72+31)/32·4 = 12 bytes.
        const size_t stride = (size_t(w) * h.biBitCount + 31) / 32 * 4;
        QImage image;
        if (h.biBitCount == 8) {
            image = QImage(w, ht, QImage::Format_Indexed8);
            QList<QRgb> table;
            for (int i = 0; i < 256; ++i) {
                // The palette follows the header at 4 bytes per entry in the order blue, green,
                // red, reserved.
                const uint8_t *q = info + sizeof h + 4 * i;
                table.append(qRgb(q[2], q[1], q[0]));
            }
            image.setColorTable(table);
        } else {
            // Any depth other than 8 or 32 is read as 24-bit.
            image = QImage(w, ht, h.biBitCount == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB888);
        }
        for (int y = 0; y < ht; ++y) {
            // Rows are stored bottom-up, so output row 0 comes from the last stored row.
            const uint8_t *row = bits + size_t(ht - 1 - y) * stride;
            uchar *to = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                if (h.biBitCount == 8) {
                    to[x] = row[x];
                } else if (h.biBitCount == 24) {
                    // Swaps the stored blue-green-red order into RGB888's red-green-blue.
                    to[3 * x] = row[3 * x + 2];
                    to[3 * x + 1] = row[3 * x + 1];
                    to[3 * x + 2] = row[3 * x];
                } else {
                    const uint8_t *p = row + 4 * x;
                    reinterpret_cast<QRgb *>(to)[x] = qRgba(p[2], p[1], p[0], p[3]);
                }
            }
        }
        return image;
    }

    void *m_handle = nullptr;
};
