// vesk-register-kit: registers the open kit in the folder given (the
// delivered build/bin, or where a package installed the programs) for every
// kit the registry store lacks, as the set-up does after building.
#include "OpenKitRegistration.h"
#include "SettingsPlace.h"
#include "ToolMain.h"

int main(int argc, char **argv)
{
    return runTool(argc, argv, QStringLiteral("キットのフォルダ"), [](const QString &toolFolder) {
        // Pmss goes to the settings file the programs in toolFolder use.
        const QString settingsFolder = settingsplace::addInFolder(toolFolder);
        for (const QString &written : openkit::registerWhereMissing(toolFolder, settingsFolder))
            tell(QStringLiteral("開放キットを登録しました: %1").arg(written));
    });
}
