// libFuzzer target for the settings file parser and writer, and the codec
// under them: any bytes read without harm, a value set reads back, and setting
// it changes nothing outside the one line it lives on.
#include "Codec.h"
#include "SettingsFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Bytes of before that after does not keep lie within one line of before.
bool changedWithinOneLine(const QByteArray &before, const QByteArray &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QByteArray removed = before.mid(prefix, before.size() - prefix - suffix);
    return !removed.contains('\r') && !removed.contains('\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString text = cp932::decode(file);
    check(cp932::encode(text) == file);
    check(cp932::decodeToUtf8(file) == text.toUtf8());

    for (const char *key : {"Link", "System", "Flat"}) {
        if (const std::optional<QString> value = profile::readValue(file, "VESK", key))
            profile::parseInteger(*value);
    }

    const QString value = QStringLiteral("/kit/表/SLD.EXE");
    const QByteArray after = profile::withValue(file, "VESK", "Link", value);
    check(profile::readValue(after, "vesk", "LINK") == value);
    check(profile::withValue(after, "VESK", "Link", value) == after);
    // In UTF-16 the bytes of a line break also occur inside other characters.
    if (!file.startsWith("\xFF\xFE"))
        check(changedWithinOneLine(file, after));

    const QByteArray other = profile::withValue(after, "PIXA", "ALD_FILE", QStringLiteral(" x "));
    check(profile::readValue(other, "PIXA", "ALD_FILE") == QStringLiteral(" x "));
    check(profile::readValue(other, "VESK", "Link") == value);
    return 0;
}
