/*
 * Reads an XDG variable, falling back to a folder under home when the value is empty or relative.
 */
#include "XdgFolders.h"

#include <QDir>

namespace xdg {

namespace {
QString folder(const char *variable, const char *fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    // The result has no final separator, such as home followed by "/.config".
    return QDir::homePath() + u'/' + QLatin1String(fallback);
}
} // namespace

QString dataHome()
{
    return folder("XDG_DATA_HOME", ".local/share");
}

QString configHome()
{
    return folder("XDG_CONFIG_HOME", ".config");
}

} // namespace xdg
