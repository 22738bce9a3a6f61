// libFuzzer target over the registry store: any bytes must parse, an
// unchanged store must write back the very same bytes, and a value set must
// read back once the written store is read again. Reading the one key alone
// must see what reading the whole store sees.
#include "Error.h"
#include "RegistryStore.h"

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
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    registry::Store store = registry::Store::parse(input);
    check(store.bytes() == input);

    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys36IDE");
    const QString value = QStringLiteral("C:\\kit\\SLD.EXE");
    const registry::Store one = registry::Store::parseFor(input, key);
    check(one.exists(key) == store.exists(key));
    const std::optional<registry::StoreValue> before = store.value(key, QStringLiteral("Linker"));
    const std::optional<registry::StoreValue> oneBefore = one.value(key, QStringLiteral("linker"));
    check(bool(before) == bool(oneBefore) && (!before || (before->kind == oneBefore->kind && before->data == oneBefore->data)));
    try {
        store.setString(key, QStringLiteral("Linker"), value);
    } catch (const Error &) {
        return 0; // the file's encoding cannot hold the line
    }
    const registry::Store again = registry::Store::parse(store.bytes());
    const std::optional<registry::StoreValue> read = again.value(key, QStringLiteral("LINKER"));
    check(read && read->kind == registry::StoreValue::Kind::String && read->data == value);
    return 0;
}
