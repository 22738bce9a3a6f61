#include "SettingsPlace.h"

#include "Folders.h"
#include "XdgFolders.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace settingsplace {

namespace {

// The answer when installed: the user's folder, made ready for the first
// write. A folder that cannot be made shows itself at that write, which names
// the file.
QString preparedUserFolder()
{
    const QString folder = userFolder();
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString installedMarkName()
{
    return QStringLiteral("settings-per-user");
}

bool isInstalled(const QString &programFolder)
{
    const QString folder = folders::withSeparator(programFolder);
    return QFileInfo::exists(folder + installedMarkName())
           || ::access(QFile::encodeName(folder).constData(), W_OK) != 0;
}

QString userFolder()
{
    return xdg::configHome() + QStringLiteral("/vesk/");
}

QString editorFolder(const QString &programFolder, const QString &workingFolder)
{
    return isInstalled(programFolder) ? preparedUserFolder() : folders::withSeparator(workingFolder);
}

QString addInFolder(const QString &programFolder)
{
    return isInstalled(programFolder) ? preparedUserFolder() : folders::withSeparator(programFolder);
}

} // namespace settingsplace
