/*
 * Reads a whole BMP file and checks for truncation before decoding, so a cut-short file gets its
 * own message.
 */
#include "BmpFile.h"

#include "AtomicFile.h"
#include "Error.h"
#include "FormatBytes.h"

namespace bmpfile {

Bitmap read(const QString &path)
{
    const QByteArray file = atomicfile::readAll(path);
    const engine::ByteView bytes = formatbytes::view(file);
    if (engine::bmp::cutShort(bytes))
        throw Error(QStringLiteral("ファイル \"%1\" は途中で切れています: ヘッダが示す画素データがありません").arg(path));
    // Decoding errors become an Error that names the file.
    try {
        return engine::bmp::read(bytes);
    } catch (const engine::BrokenData &) {
        throw Error(QStringLiteral("ファイル \"%1\" は BMP として読めません").arg(path));
    }
}

} // namespace bmpfile
