#include "FileAssociation.h"

#include "AtomicFile.h"
#include "Error.h"
#include "SettingsPlace.h"
#include "XdgFolders.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace association {

namespace {

const char desktopId[] = "vesk-adv.desktop";
const char defaultGroup[] = "[Default Applications]";

QByteArray desktopEntry(const QString &editorPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=VESK\n"
                          "Comment=Sysytem3xｼﾅﾘｵﾌｧｲﾙ\n"
                          "Exec=%1\n"
                          "MimeType=%2;\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n")
        .arg(desktopExecLine(editorPath), advMimeType())
        .toUtf8();
}

// The folders and files we make among the user's are the user's alone; a
// file that is there keeps its mode.
void writePrivately(const QString &path, const QByteArray &bytes)
{
    atomicfile::makeFolder(QFileInfo(path).path(), xdg::kPrivateFolderMode);
    atomicfile::replace(path, bytes, xdg::kPrivateFileMode);
}

// Lets the desktop see a changed MIME package at once; without the tool the
// package is picked up whenever the database is next rebuilt.
void updateMimeDatabase()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        return;
    QProcess child;
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(tool, {xdg::dataHome() + QStringLiteral("/mime")});
    if (child.waitForStarted(-1))
        child.waitForFinished(-1);
}

// mimeapps.list belongs to the user and to every desktop tool: we touch only
// our type's line in the default applications group and keep every other
// byte.
bool isGroupLine(const QByteArray &line)
{
    return line.trimmed().startsWith('[');
}

bool isOurDefaultLine(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals > 0
           && line.left(equals).trimmed().compare(advMimeType().toUtf8(), Qt::CaseInsensitive) == 0;
}

// The lines of our group: [first, end).
struct GroupRange
{
    qsizetype header = -1;
    qsizetype end = -1;
};

GroupRange defaultGroupOf(const QByteArrayList &lines)
{
    GroupRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isGroupLine(lines.at(i)))
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (lines.at(i).trimmed() == defaultGroup)
            range.header = i;
    }
    if (range.header >= 0)
        range.end = lines.size();
    return range;
}

QByteArrayList lines(const QByteArray &text)
{
    QByteArrayList list = text.split('\n');
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast(); // the final line break
    return list;
}

QByteArray joined(const QByteArrayList &list)
{
    return list.isEmpty() ? QByteArray() : list.join('\n') + '\n';
}

QByteArray withOurDefault(const QByteArray &text, const QByteArray &entryId)
{
    QByteArrayList list = lines(text);
    const QByteArray ours = advMimeType().toUtf8() + '=' + entryId + ';';
    GroupRange group = defaultGroupOf(list);
    if (group.header < 0) {
        if (!list.isEmpty() && !list.last().trimmed().isEmpty())
            list.append(QByteArray());
        list << defaultGroup << ours;
        return joined(list);
    }
    for (qsizetype i = group.header + 1; i < group.end; ++i) {
        if (isOurDefaultLine(list.at(i))) {
            list[i] = ours;
            return joined(list);
        }
    }
    qsizetype at = group.end;
    while (at > group.header + 1 && list.at(at - 1).trimmed().isEmpty())
        --at;
    list.insert(at, ours);
    return joined(list);
}

QByteArray withoutOurDefault(const QByteArray &text)
{
    QByteArrayList list = lines(text);
    const GroupRange group = defaultGroupOf(list);
    for (qsizetype i = group.end - 1; i > group.header && group.header >= 0; --i) {
        if (isOurDefaultLine(list.at(i)))
            list.removeAt(i);
    }
    return joined(list);
}

bool hasOurDefault(const QByteArray &text, const QByteArray &entryId)
{
    const QByteArrayList list = lines(text);
    const GroupRange group = defaultGroupOf(list);
    for (qsizetype i = group.header + 1; group.header >= 0 && i < group.end; ++i) {
        const QByteArray &line = list.at(i);
        if (isOurDefaultLine(line)
            && line.mid(line.indexOf('=') + 1).trimmed().split(';').first().trimmed() == entryId)
            return true;
    }
    return false;
}

// Inside a quoted argument of an Exec key these four must be escaped with a
// backslash; a literal percent sign is doubled.
QString quotedExecArgument(const QString &argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
        if (c == u'%')
            out += u'%';
    }
    return out + u'"';
}

// The general escapes of a desktop entry's string values, applied on top of
// the Exec quoting.
QString escapedValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

QString advMimeType()
{
    return QStringLiteral("text/x-system3x-scenario");
}

QByteArray advMimePackage()
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <sub-class-of type=\"text/plain\"/>\n"
               "    <comment>System 3.x scenario source</comment>\n"
               "    <comment xml:lang=\"ja\">Sysytem3xｼﾅﾘｵﾌｧｲﾙ</comment>\n"
               "    <glob pattern=\"*.adv\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(advMimeType())
        .toUtf8();
}

QString installedDesktopId()
{
    return QStringLiteral("vesk.desktop");
}

QString mimePackagePath()
{
    return xdg::dataHome() + QStringLiteral("/mime/packages/vesk-adv.xml");
}

QString desktopEntryPath()
{
    return xdg::dataHome() + QStringLiteral("/applications/") + QLatin1String(desktopId);
}

QString mimeAppsListPath()
{
    return xdg::configHome() + QStringLiteral("/mimeapps.list");
}

QString desktopExecLine(const QString &programPath)
{
    return escapedValue(quotedExecArgument(programPath) + QStringLiteral(" %F"));
}

// Like a registry key that cannot be opened, a list we cannot read does not
// show the association.
bool isAdvAssociated()
{
    try {
        const QByteArray list = atomicfile::readIfExists(mimeAppsListPath());
        if (hasOurDefault(list, installedDesktopId().toUtf8()))
            return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, installedDesktopId()).isEmpty();
        return QFileInfo::exists(mimePackagePath()) && QFileInfo::exists(desktopEntryPath())
               && hasOurDefault(list, desktopId);
    } catch (const Error &) {
        return false;
    }
}

void associateAdv(const QString &editorPath)
{
    const QString editor = realPath(editorPath);
    const QByteArray list = atomicfile::readIfExists(mimeAppsListPath());
    if (settingsplace::isInstalled(QFileInfo(editor).path())) {
        // The package brought the type and the entry; a second entry of the
        // user's would show the editor twice in the desktop's choices.
        writePrivately(mimeAppsListPath(), withOurDefault(list, installedDesktopId().toUtf8()));
        return;
    }
    writePrivately(mimePackagePath(), advMimePackage());
    writePrivately(desktopEntryPath(), desktopEntry(editor));
    writePrivately(mimeAppsListPath(), withOurDefault(list, desktopId));
    updateMimeDatabase();
}

void removeAdvAssociation()
{
    const QByteArray list = atomicfile::readIfExists(mimeAppsListPath());
    const QByteArray kept = withoutOurDefault(list);
    if (kept != list)
        atomicfile::replace(mimeAppsListPath(), kept);
    atomicfile::removeIfExists(desktopEntryPath());
    const bool hadPackage = QFileInfo::exists(mimePackagePath());
    atomicfile::removeIfExists(mimePackagePath());
    if (hadPackage)
        updateMimeDatabase();
}

} // namespace association
