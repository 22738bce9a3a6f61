#include "Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell {
namespace {

// Qt asks the desktop through the platform plugin; plugins without desktop
// services (a VNC session, for one) leave that to xdg-open, which we start by
// argument vector so an odd address or path stays one argument.
bool open(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (QDesktopServices::openUrl(url))
        return true;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

} // namespace

bool openAddress(const QString &address)
{
    return open(QUrl(address.trimmed(), QUrl::StrictMode));
}

bool openFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    return open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace shell
