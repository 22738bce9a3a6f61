// libFuzzer target for the header file reader: any bytes split into lines
// without harm, lines written back split into the same lines, and the archive
// name rule settles after one step.
#include "HeaderFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = header::splitLines(bytes);
    check(header::splitLines(header::joinLines(lines)) == lines);

    const header::BaseHeader base = header::parseBaseHeader(lines);
    for (const std::optional<QString> &field : {base.name, base.compilerHeader, base.archivePath}) {
        if (!field)
            continue;
        const QString named = header::archiveName(*field, QStringLiteral("_SA"));
        check(header::archiveName(named, QStringLiteral("_sa")) == named);
    }
    for (int i = 0; i < std::min<qsizetype>(lines.size(), 4); ++i) {
        const QString named = header::archiveName(lines.at(i), QStringLiteral("_GA"));
        check(header::archiveName(named, QStringLiteral("_GA")) == named);
    }
    return 0;
}
