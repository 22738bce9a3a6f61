#pragma once

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

// A plug-in folder for one test, made of links to the shipped and the test
// plug-ins under the names given (the names set the order of precedence).
namespace pluginfolder {

inline QString shipped(const QString &name)
{
    return QStringLiteral(PIXA_SHIPPED_PLUGINS "/") + name + QStringLiteral(".spi");
}

inline QString test(const QString &kind)
{
    return QStringLiteral(PIXA_TEST_PLUGINS "/") + kind + QStringLiteral(".spi");
}

// pairs of link name (without ".spi") and library path
inline QString make(const QList<std::pair<QString, QString>> &plugins)
{
    const QString folder = testenv::freshFolder(QStringLiteral("plugins")) + QStringLiteral("/");
    for (const auto &[name, library] : plugins)
        QFile::link(library, folder + name + QStringLiteral(".spi"));
    return folder;
}

// A picture with every pixel different, in the given Qt format.
inline QImage gradient(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x + y) % 256, 255 - (x % 2) * 128));
    return image.convertToFormat(format);
}

// A ZIP archive at path of the named files of folder.
inline QString zipOf(const QString &path, const QStringList &members, const QString &folder)
{
    QProcess zip;
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"),
        QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                       "[z.write(n) for n in sys.argv[2:]]\nz.close()"), path} + members);
    zip.waitForFinished();
    EXPECT_EQ(zip.exitCode(), 0);
    return path;
}

// A ZIP archive of the files given as pairs of member name and source file.
inline QString makeZip(const QString &path, const QList<std::pair<QString, QString>> &members)
{
    const QString folder = testenv::freshFolder(QStringLiteral("zip"));
    QStringList names;
    for (const auto &[name, source] : members) {
        QFile::copy(source, folder + QStringLiteral("/") + name);
        names << name;
    }
    return zipOf(path, names, folder);
}

} // namespace pluginfolder
