// vesk-register-kit: registers the open kit in the folder given (the
// delivered build/bin, or where a package installed the programs) for every
// kit the registry store lacks, as the set-up does after building.
#include "OpenKitRegistration.h"
#include "ToolMain.h"

int main(int argc, char **argv)
{
    return runTool(argc, argv, QStringLiteral("キットのフォルダ"), [](const QString &toolFolder) {
        for (const QString &written : openkit::registerWhereMissing(toolFolder, toolFolder))
            tell(QStringLiteral("開放キットを登録しました: %1").arg(written));
    });
}
