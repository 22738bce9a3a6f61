#include "PmsSaving.h"

#include "AtomicFile.h"
#include "Error.h"
#include "Folders.h"
#include "FormatBytes.h"
#include "Pms.h"

namespace pmssaving {

namespace {

engine::pms::Paletted paletted(const bmpfile::Bitmap &bitmap)
{
    return {bitmap.width, bitmap.height, bitmap.indices, bitmap.palette};
}

engine::pms::HighColour highColour(const bmpfile::Bitmap &bitmap)
{
    engine::pms::HighColour p;
    p.width = bitmap.width;
    p.height = bitmap.height;
    p.rgb565.resize(bitmap.argb.size());
    for (size_t i = 0; i < bitmap.argb.size(); ++i) {
        const uint32_t c = bitmap.argb[i];
        p.rgb565[i] = engine::pms::rgb565(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }
    if (bitmap.hasAlpha) {
        p.alpha.resize(bitmap.argb.size());
        for (size_t i = 0; i < bitmap.argb.size(); ++i)
            p.alpha[i] = uint8_t(bitmap.argb[i] >> 24);
    }
    return p;
}

} // namespace

std::vector<uint8_t> encode(const bmpfile::Bitmap &bitmap)
{
    try {
        return bitmap.paletted8 ? engine::pms::encode(paletted(bitmap)) : engine::pms::encode(highColour(bitmap));
    } catch (const engine::BeyondFormat &) {
        throw Error(QStringLiteral("PMS にできない大きさです: %1×%2")
                        .arg(bitmap.width)
                        .arg(bitmap.height));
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
