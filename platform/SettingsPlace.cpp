#include "SettingsPlace.h"

#include "AtomicFile.h"
#include "Error.h"
#include "Folders.h"
#include "XdgFolders.h"

#include <QFileInfo>

#include <unistd.h>

namespace settingsplace {

namespace {

// The answer when installed: the user's folder, made ready for the first
// write (private: it holds the user's project paths and history). A folder
// that cannot be made shows itself at that write, which names the file.
QString preparedUserFolder()
{
    const QString folder = userFolder();
    try {
        atomicfile::makeFolder(folder, xdg::kPrivateFolderMode);
    } catch (const Error &) {
    }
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
