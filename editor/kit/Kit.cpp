#include "Kit.h"

#include "Registry.h"

#include <QFileInfo>

bool isKitInstalled(const KitDefinition &kit)
{
    return registry::Key::open(registry::Root::CurrentUser, kit.key).has_value();
}

void readKitTools(const KitDefinition &kit, QString &compiler, QString &linker, QString &decoder)
{
    // A key that vanished since the dialog was shown reads like a kit with no
    // values at all.
    const auto key = registry::Key::open(registry::Root::CurrentUser, kit.key);
    const auto read = [&](const QString &valueName) {
        return key ? key->readString(valueName).value_or(QString()) : QString();
    };
    compiler = read(kit.compilerValue);
    linker = read(kit.linkerValue);
    decoder = read(kit.decoderValue);
}

bool toolFileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(QFileInfo(path).absoluteFilePath()).isFile();
}
