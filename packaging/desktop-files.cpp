// Writes the files that put the installed editor on the desktop, into the
// folder given (laid out like /usr/share): the menu entry, the MIME type of
// scenario sources and the icon at the usual sizes and as a scalable
// picture, drawn from the About box's picture. Run at build time; the
// install rules take the folder.
#include "Abortform.h"
#include "FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

#include <cstdio>

namespace {

const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QByteArray desktopEntry()
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=VESK\n"
                          "Name[ja]=VESK シナリオエディタ\n"
                          "GenericName=Scenario Editor\n"
                          "GenericName[ja]=シナリオエディタ\n"
                          "Comment=Write and build scenarios for the System 3.x engine\n"
                          "Comment[ja]=System 3.x のシナリオを書き、ビルドします\n"
                          "Exec=vesk %F\n"
                          "Icon=vesk\n"
                          "Terminal=false\n"
                          "StartupNotify=true\n"
                          "MimeType=%1;\n"
                          "Categories=Development;IDE;\n"
                          "Keywords=System3x;scenario;adv;ALD;\n"
                          "Keywords[ja]=シナリオ;System3x;ALD;\n")
        .arg(association::advMimeType())
        .toUtf8();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeScalableIcon(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(32, 32));
    svg.setViewBox(QRect(0, 0, 32, 32));
    svg.setTitle(QStringLiteral("VESK"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    paintAboutIcon(painter);
    return painter.end();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("使い方: vesk-desktop-files 出力フォルダ\n", stderr);
        return 2;
    }
    const QString out = QFile::decodeName(argv[1]) + u'/';
    bool ok = write(out + QStringLiteral("applications/") + association::installedDesktopId(), desktopEntry())
              && write(out + QStringLiteral("mime/packages/vesk.xml"), association::advMimePackage());
    for (const int size : kIconSizes) {
        const QString folder = out + QStringLiteral("icons/hicolor/%1x%1/apps/").arg(size);
        ok = ok && QDir().mkpath(folder) && aboutIconPicture(size).save(folder + QStringLiteral("vesk.png"), "PNG");
    }
    ok = ok && writeScalableIcon(out + QStringLiteral("icons/hicolor/scalable/apps/vesk.svg"));
    if (!ok) {
        std::fprintf(stderr, "デスクトップ用のファイルを %s に書けません\n", argv[1]);
        return 1;
    }
    return 0;
}
