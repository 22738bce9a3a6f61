/*
 * Registers the open kit's tools under each kit key that is missing for the current user. It then
 * fills the settings file's VESK Pmss value when that is empty, and collects the name of
 * everything it wrote.
 */
#include "OpenKitRegistration.h"

#include "Folders.h"
#include "KitTable.h"
#include "Registry.h"
#include "SettingsFile.h"

#include <QDir>

namespace openkit {

QString toolPath(const QString &toolFolder, const QString &program)
{
    // A relative toolFolder is made absolute against the current folder, so the stored paths do
    // not depend on where they are later read from.
    return folders::withSeparator(QDir(toolFolder).absolutePath()) + program;
}

QStringList registerWhereMissing(const QString &toolFolder, const QString &settingsFolder)
{
    QStringList written;
    for (const KitDefinition &kit : kKits) {
        // A key that exists is kept even when it has no values, so a kit's own registration is not
        // overwritten.
        if (registry::Key::open(registry::Root::CurrentUser, kit.key))
            continue;
        registry::Key key = registry::Key::create(registry::Root::CurrentUser, kit.key);
        key.writeString(kit.compilerValue, toolPath(toolFolder, QStringLiteral("vesk-compile")));
        key.writeString(kit.linkerValue, toolPath(toolFolder, QStringLiteral("vesk-link")));
        key.writeString(kit.decoderValue, toolPath(toolFolder, QStringLiteral("vesk-run")));
        written << kit.key;
    }
    SettingsFile settings(settingsFolder);
    const QString pmss = QStringLiteral("Pmss");
    // An empty text counts as unset, whether the value is absent or blank.
    if (settings.readText(QStringLiteral("VESK"), pmss).isEmpty()) {
        settings.writeText(QStringLiteral("VESK"), pmss, toolPath(toolFolder, QStringLiteral("vesk-pmss")));
        written << pmss;
    }
    return written;
}

} // namespace openkit
