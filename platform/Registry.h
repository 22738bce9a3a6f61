#pragma once

#include <QString>

#include <memory>
#include <optional>

// The registry, kept on Linux as a REGEDIT4 text file at
// $XDG_CONFIG_HOME/vesk/registry.reg, in the encoding it was written in. A
// user registers a kit by writing its key there, or by dropping a `reg
// export` file from Windows in its place.
// Key and value names match without regard to case. Every call reads the
// store afresh; every write rewrites it atomically under a lock, so the three
// programs may use it at the same time.
namespace registry {

enum class Root { CurrentUser, ClassesRoot, LocalMachine };

// The store file; a missing file is an empty registry.
QString storePath();

// "HKEY_CURRENT_USER" and friends, as written in the store.
QString rootName(Root root);

struct StoreSnapshot;

// An open key. It holds no handle: the store is read at each call unless the
// file is the one the key last read, unchanged, so a key removed meanwhile
// reads as having no values.
class Key
{
public:
    // Without creating it; nullopt when the key does not exist. A key exists
    // when it or any key below it is in the store.
    static std::optional<Key> open(Root root, const QString &path);
    // Creates the key and its missing parents.
    static Key create(Root root, const QString &path);
    // Removes the key with all its subkeys; a missing key is passed over.
    static void remove(Root root, const QString &path);

    // "" names the default value. nullopt when the value is absent; a value
    // that is not a string throws the registry's invalid data type error.
    std::optional<QString> readString(const QString &valueName) const;
    // "" names the default value. Creates the key when it has been removed.
    // Throws Error naming the value when the store's encoding cannot hold it.
    void writeString(const QString &valueName, const QString &value);

    Root root() const { return m_root; }
    // The key's path below its root, with single backslashes.
    QString path() const { return m_path; }

private:
    Key(Root root, const QString &path, std::shared_ptr<const StoreSnapshot> snapshot);
    Root m_root;
    QString m_path;
    // The store as the key last read it, for the key's own lines.
    mutable std::shared_ptr<const StoreSnapshot> m_snapshot;
};

} // namespace registry
