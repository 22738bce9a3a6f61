/*
 * Reads a BMP file whole, checks that it is not cut short and decodes it. It then converts it to a
 * paletted or 16-bit PMS picture and replaces the ".pms" file beside it. Each failure is thrown as
 * a toolframe::Failure naming the path or the size: a failed read, a decode error, a size the
 * format refuses, or a failed write.
 */
#include "PmsSaving.h"

#include "ErrorTexts.h"
#include "Pms.h"
#include "PosixFile.h"
#include "ToolFrame.h"

namespace pmssaving {

namespace {

engine::pms::Paletted paletted(const engine::bmp::Bitmap &bitmap)
{
    return {bitmap.width, bitmap.height, bitmap.indices, bitmap.palette};
}

engine::pms::HighColour highColour(const engine::bmp::Bitmap &bitmap)
{
    engine::pms::HighColour p;
    p.width = bitmap.width;
    p.height = bitmap.height;
    p.rgb565.resize(bitmap.argb.size());
    for (size_t i = 0; i < bitmap.argb.size(); ++i) {
        const uint32_t c = bitmap.argb[i];
        // Each ARGB pixel's red, green and blue bytes (bits 23–16, 15–8 and 7–0) are packed to
        // 5-6-5; the top byte is not used here.
        p.rgb565[i] = engine::pms::rgb565(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }
    if (bitmap.hasAlpha) {
        p.alpha.resize(bitmap.argb.size());
        for (size_t i = 0; i < bitmap.argb.size(); ++i)
            p.alpha[i] = uint8_t(bitmap.argb[i] >> 24);
    }
    return p;
}

engine::bmp::Bitmap readBmp(const std::string &path)
{
    std::vector<uint8_t> file;
    if (const int error = posixfile::readFile(path, file))
        throw toolframe::Failure(errortexts::cannotRead(path, error));
    const engine::ByteView bytes{file.data(), file.size()};
    // Checked before decoding, so a truncated file gets its own message rather than the general
    // one below.
    if (engine::bmp::cutShort(bytes))
        throw toolframe::Failure("ファイル \"" + path + "\" は途中で切れています: ヘッダが示す画素データがありません");
    try {
        return engine::bmp::read(bytes);
    } catch (const engine::BrokenData &) {
        throw toolframe::Failure("ファイル \"" + path + "\" は BMP として読めません");
    }
}

} // namespace

std::vector<uint8_t> encode(const engine::bmp::Bitmap &bitmap)
{
    try {
        // An 8-bit bitmap keeps its indices and palette; any other is converted pixel by pixel.
        return bitmap.paletted8 ? engine::pms::encode(paletted(bitmap)) : engine::pms::encode(highColour(bitmap));
    } catch (const engine::BeyondFormat &) {
        throw toolframe::Failure("PMS にできない大きさです: " + std::to_string(bitmap.width) + "×"
                                 + std::to_string(bitmap.height));
    }
}

std::string changeExtension(const std::string &path, const std::string &newExtensionWithDot)
{
    // With no '/', rfind gives npos and adding 1 wraps it to 0, so the name starts the path.
    const std::size_t nameStart = path.rfind('/') + 1;
    const std::size_t dot = path.rfind('.');
    // A dot counts only within the file name: "pics/a.bmp" gives "pics/a.pms", and "v1.0/pic"
    // gives "v1.0/pic.pms".
    const std::size_t end = dot != std::string::npos && dot >= nameStart ? dot : path.size();
    return path.substr(0, end) + newExtensionWithDot;
}

std::string save(const std::string &bmpPath)
{
    const std::vector<uint8_t> pms = encode(readBmp(bmpPath));
    const std::string target = changeExtension(bmpPath, ".pms");
    // A nonzero result is an errno, which goes into the message.
    if (const int error = posixfile::replace(target, reinterpret_cast<const char *>(pms.data()), pms.size()))
        throw toolframe::Failure(errortexts::cannotWrite(target, error));
    return target;
}

} // namespace pmssaving
