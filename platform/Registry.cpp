#include "Registry.h"

#include "AtomicFile.h"
#include "Error.h"
#include "RegistryStore.h"
#include "SettingsPlace.h"

#include <QDir>
#include <QFileInfo>

namespace registry {

namespace {

QString fullPath(Root root, const QString &path)
{
    return canonicalKeyPath(rootName(root) + u'\\' + path);
}

// A line break in a key name would split the key's line in the store.
QString checkedFullPath(Root root, const QString &path)
{
    const QString full = fullPath(root, path);
    if (full.contains(u'\n') || full.contains(u'\r'))
        throw Error(QStringLiteral("レジストリキー \"%1\" を作成できません: 名前が無効です").arg(full));
    return full;
}

// The store as far as reading the one key goes.
Store loadStore(const QString &keyPath)
{
    return Store::parseFor(atomicfile::readIfExists(storePath()), keyPath);
}

// Read, change and write back under the store's lock, so that two programs
// writing at once both keep their change.
template<typename Change>
void modifyStore(Change change)
{
    const QString path = storePath();
    atomicfile::makeFolder(QFileInfo(path).path());
    atomicfile::LockedFile file(path);
    Store store = Store::parse(file.contents());
    change(store);
    if (store.bytes() != file.contents())
        file.replace(store.bytes());
}

Error invalidDataType(const QString &keyPath, const QString &valueName)
{
    const QString name = valueName.isEmpty() ? QStringLiteral("(既定)") : valueName;
    return Error(QStringLiteral("レジストリ値 \"%1\" (%2) は無効なデータ型です").arg(name, keyPath));
}

} // namespace

QString storePath()
{
    return settingsplace::userFolder() + QStringLiteral("registry.reg");
}

QString rootName(Root root)
{
    switch (root) {
    case Root::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case Root::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case Root::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return {};
}

Key::Key(Root root, const QString &path)
    : m_root(root)
    , m_path(fullPath(root, path).section(u'\\', 1))
{
}

std::optional<Key> Key::open(Root root, const QString &path)
{
    const QString full = fullPath(root, path);
    if (!loadStore(full).exists(full))
        return std::nullopt;
    return Key(root, path);
}

Key Key::create(Root root, const QString &path)
{
    const QString full = checkedFullPath(root, path);
    if (!loadStore(full).exists(full))
        modifyStore([&](Store &store) { store.create(full); });
    return Key(root, path);
}

void Key::remove(Root root, const QString &path)
{
    const QString full = fullPath(root, path);
    if (full == rootName(root) || !loadStore(full).exists(full))
        return;
    modifyStore([&](Store &store) { store.remove(full); });
}

std::optional<QString> Key::readString(const QString &valueName) const
{
    const QString full = fullPath(m_root, m_path);
    const std::optional<StoreValue> value = loadStore(full).value(full, valueName);
    if (!value)
        return std::nullopt;
    if (value->kind != StoreValue::Kind::String)
        throw invalidDataType(full, valueName);
    return value->data;
}

void Key::writeString(const QString &valueName, const QString &value)
{
    const QString full = checkedFullPath(m_root, m_path);
    modifyStore([&](Store &store) { store.setString(full, valueName, value); });
}

} // namespace registry
