#include "Registry.h"

#include "AtomicFile.h"
#include "Error.h"
#include "RegistryStore.h"
#include "SettingsPlace.h"
#include "XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <sys/stat.h>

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

// The store file as it is at one moment. Our writers replace it by a new
// file, and any other change moves its change time, so a file whose identity
// is unchanged still holds the bytes read after the identity was taken -
// unless it changed within the clock tick of the last change, which leaves
// the times as they were. A file changed shortly before is therefore never
// taken as unchanged (settled is false): within 100 ms where the file system
// keeps fractions of a second (its times move with the kernel's tick), within
// two seconds where its times are whole seconds.
struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool settled = false;

    bool operator==(const FileIdentity &other) const
    {
        const auto same = [](const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
               && same(modified, other.modified) && same(changed, other.changed);
    }
};

FileIdentity identityOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const auto nanoseconds = [](const timespec &t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t sinceChange = nanoseconds(now) - std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim));
    const bool fineTimes = st.st_mtim.tv_nsec != 0 || st.st_ctim.tv_nsec != 0;
    const bool settled = sinceChange >= (fineTimes ? int64_t(100000000) : int64_t(2000000000));
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, settled};
}

} // namespace

// The store as far as reading one key goes, and the file it came from.
struct StoreSnapshot
{
    QString keyPath;
    FileIdentity file;
    Store store;
};

namespace {

// The store as far as reading the one key goes: the snapshot given when the
// file is still the one it was read from, else the file read afresh.
std::shared_ptr<const StoreSnapshot> loadStore(const QString &keyPath,
                                               const std::shared_ptr<const StoreSnapshot> &last = {})
{
    const QString path = storePath();
    const FileIdentity file = identityOf(path);
    if (last && last->keyPath == keyPath && last->file.settled && last->file == file)
        return last;
    // The identity is taken first: a file changed while it is read differs
    // from it at the next call, and is read again then.
    return std::make_shared<const StoreSnapshot>(
        StoreSnapshot{keyPath, file, Store::parseFor(file.exists ? atomicfile::readIfExists(path) : QByteArray(), keyPath)});
}

// Read, change and write back under the store's lock, so that two programs
// writing at once both keep their change.
template<typename Change>
void modifyStore(Change change)
{
    const QString path = storePath();
    atomicfile::makeFolder(QFileInfo(path).path(), xdg::kPrivateFolderMode);
    atomicfile::LockedFile file(path, xdg::kPrivateFileMode);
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

Key::Key(Root root, const QString &path, std::shared_ptr<const StoreSnapshot> snapshot)
    : m_root(root)
    , m_path(fullPath(root, path).section(u'\\', 1))
    , m_snapshot(std::move(snapshot))
{
}

std::optional<Key> Key::open(Root root, const QString &path)
{
    const QString full = fullPath(root, path);
    std::shared_ptr<const StoreSnapshot> snapshot = loadStore(full);
    if (!snapshot->store.exists(full))
        return std::nullopt;
    return Key(root, path, std::move(snapshot));
}

Key Key::create(Root root, const QString &path)
{
    const QString full = checkedFullPath(root, path);
    std::shared_ptr<const StoreSnapshot> snapshot = loadStore(full);
    if (!snapshot->store.exists(full)) {
        modifyStore([&](Store &store) { store.create(full); });
        snapshot.reset();
    }
    return Key(root, path, std::move(snapshot));
}

void Key::remove(Root root, const QString &path)
{
    const QString full = fullPath(root, path);
    if (full == rootName(root) || !loadStore(full)->store.exists(full))
        return;
    modifyStore([&](Store &store) { store.remove(full); });
}

std::optional<QString> Key::readString(const QString &valueName) const
{
    const QString full = fullPath(m_root, m_path);
    m_snapshot = loadStore(full, m_snapshot);
    const std::optional<StoreValue> value = m_snapshot->store.value(full, valueName);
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
