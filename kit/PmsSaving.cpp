#include "PmsSaving.h"

#include "AtomicFile.h"
#include "Error.h"
#include "Folders.h"
#include "FormatBytes.h"
#include "Pms.h"

namespace pmssaving {

namespace {

engine::pms::Paletted paletted(const QImage &image)
{
    engine::pms::Paletted p;
    p.width = image.width();
    p.height = image.height();
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i)
        p.palette[size_t(i)] = {uint8_t(qRed(table[i])), uint8_t(qGreen(table[i])), uint8_t(qBlue(table[i]))};
    p.indices.reserve(size_t(p.width) * size_t(p.height));
    for (int y = 0; y < p.height; ++y)
        p.indices.insert(p.indices.end(), image.constScanLine(y), image.constScanLine(y) + p.width);
    return p;
}

engine::pms::HighColour highColour(const QImage &image, bool withAlpha)
{
    engine::pms::HighColour p;
    p.width = image.width();
    p.height = image.height();
    p.rgb565.reserve(size_t(p.width) * size_t(p.height));
    if (withAlpha)
        p.alpha.reserve(p.rgb565.capacity());
    for (int y = 0; y < p.height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < p.width; ++x) {
            p.rgb565.push_back(engine::pms::rgb565(uint8_t(qRed(line[x])), uint8_t(qGreen(line[x])),
                                                   uint8_t(qBlue(line[x]))));
            if (withAlpha)
                p.alpha.push_back(uint8_t(qAlpha(line[x])));
        }
    }
    return p;
}

} // namespace

std::vector<uint8_t> encode(const bmpfile::Bitmap &bitmap)
{
    try {
        return bitmap.paletted8 ? engine::pms::encode(paletted(bitmap.image))
                                : engine::pms::encode(highColour(bitmap.image, bitmap.hasAlpha));
    } catch (const engine::BeyondFormat &) {
        throw Error(QStringLiteral("PMS にできない大きさです: %1×%2")
                        .arg(bitmap.image.width())
                        .arg(bitmap.image.height()));
    }
}

QString save(const QString &bmpPath)
{
    const std::vector<uint8_t> pms = encode(bmpfile::read(bmpPath));
    const QString target = folders::changeExtension(bmpPath, QStringLiteral(".pms"));
    atomicfile::replace(target, formatbytes::borrowed(pms));
    return target;
}

} // namespace pmssaving
