#include "FirstStart.h"

#include "OpenKitRegistration.h"
#include "SettingsFile.h"
#include "SettingsPlace.h"

#include <QFileInfo>

namespace firststart {

bool isFirstInstalledStart(const QString &programFolder, const QString &settingsFolder)
{
    return settingsplace::isInstalled(programFolder) && !QFileInfo::exists(SettingsFile(settingsFolder).path());
}

void registerInstalledKit(const QString &programFolder, const QString &settingsFolder)
{
    // Only the first time: a kit the user removes later stays removed.
    if (isFirstInstalledStart(programFolder, settingsFolder))
        openkit::registerWhereMissing(programFolder, settingsFolder);
}

} // namespace firststart
