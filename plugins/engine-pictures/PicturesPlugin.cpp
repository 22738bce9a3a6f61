// The image plug-in for the engine's pictures: PMS (both header kinds), QNT
// and VSP.
#include "Dib.h"
#include "Pms.h"
#include "Qnt.h"
#include "EntryPoints.h"
#include "SpiSupport.h"
#include "Vsp.h"

#include <cstdlib>
#include <optional>

using namespace engine;

namespace {

const char kAbout[] =
    // "System3.x の PMS・QNT・VSP 画像を読むプラグイン" in code page 932
    "System3.x \x82\xcc PMS\x81\x45QNT\x81\x45VSP \x89\xe6\x91\x9c\x82\xf0\x93\xc7\x82\xde"
    "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93";
const std::vector<::spi::Format> kFormats = {
    {"*.pms", "PMS\x89\xe6\x91\x9c (System3.x)"}, // PMS画像
    {"*.qnt", "QNT\x89\xe6\x91\x9c (System3.x)"},
    {"*.vsp", "VSP\x89\xe6\x91\x9c (System3.x)"},
};

enum class Format { PmsPm, PmsLegacy, Qnt, Vsp };

struct Decoder
{
    ShapeReader shape;
    PixelDecoder onto;
};

// VSP pictures are small and decoded whole, then copied.
Decoder decoderOf(Format f)
{
    switch (f) {
    case Format::PmsPm: return {pms::shape, pms::decodeOnto};
    case Format::PmsLegacy: return {pms::shapeLegacy, pms::decodeLegacyOnto};
    case Format::Qnt: return {qnt::shape, qnt::decodeOnto};
    case Format::Vsp: return {vsp::decode, nullptr};
    }
    return {};
}

// The format whose header the bytes carry. The older PMS header and VSP
// have no magic and a file may pass both checks; the older header's are the
// stricter, so it wins unless the name says VSP.
std::optional<Format> candidate(ByteView head, const std::string &extension)
{
    if (pms::hasPmHeader(head))
        return Format::PmsPm;
    if (qnt::hasHeader(head))
        return Format::Qnt;
    const bool legacy = pms::hasLegacyHeader(head), planar = vsp::hasHeader(head);
    if (extension == "vsp" && planar)
        return Format::Vsp;
    if (legacy)
        return Format::PmsLegacy;
    if (planar)
        return Format::Vsp;
    return std::nullopt;
}

// Magic-less headers match too many files to claim them without the name.
bool claims(Format f, const std::string &extension)
{
    switch (f) {
    case Format::PmsLegacy: return extension == "pms";
    case Format::Vsp: return extension == "vsp";
    default: return true;
    }
}

int decodeInto(ByteView bytes, const std::string &extension, void **info, void **bits)
{
    const std::optional<Format> format = candidate(bytes, extension);
    if (!format)
        return SPI_UNKNOWN_FORMAT;
    const Decoder decoder = decoderOf(*format);
    const Picture shape = decoder.shape(bytes);
    dib::handOver(shape, [&](const Canvas &canvas) {
        if (decoder.onto)
            decoder.onto(bytes, canvas);
        else
            copyOnto(shape, canvas);
    }, info, bits);
    return SPI_SUCCESS;
}

} // namespace

extern "C" {

int GetPluginInfo(int infono, char *buf, int buflen)
{
    return ::spi::pluginInfo(infono, buf, buflen, "00IN", kAbout, kFormats);
}

int IsSupported(const char *filename, intptr_t dw)
{
    if (dw < 0)
        return 0;
    return entry::guarded([&] {
        const std::string head = ::spi::head(dw);
        const std::string extension = entry::extensionOf(filename);
        const std::optional<Format> format = candidate({reinterpret_cast<const uint8_t *>(head.data()), head.size()}, extension);
        return format && claims(*format, extension) ? 1 : 0;
    });
}

int GetPicture(const char *buf, intptr_t len, unsigned int flag, void **pHBInfo, void **pHBm,
               SpiProgressCallback, intptr_t)
{
    if (!buf || !pHBInfo || !pHBm || len < 0)
        return SPI_READ_ERROR;
    *pHBInfo = nullptr;
    *pHBm = nullptr;
    return entry::guarded([&] {
        if (flag & SPI_INPUT_MEMORY)
            return decodeInto({reinterpret_cast<const uint8_t *>(buf), size_t(len)}, {}, pHBInfo, pHBm);
        const std::vector<uint8_t> bytes = entry::readFileFrom(buf, uint64_t(len));
        return decodeInto({bytes.data(), bytes.size()}, entry::extensionOf(buf), pHBInfo, pHBm);
    });
}

} // extern "C"
