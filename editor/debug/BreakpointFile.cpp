/*
 * Saves and loads the project's breakpoints as tab-separated UTF-8 lines, one per breakpoint, in a
 * file beside the base header. Writing goes through atomicfile::replace, and an empty set removes
 * the file instead.
 */
#include "BreakpointFile.h"

#include "AtomicFile.h"
#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace breakpointfile {

QString pathFor(const QString &dirHedPath)
{
    return QFileInfo(dirHedPath).absoluteDir().filePath(QStringLiteral("Vesk.breakpoints"));
}

Breakpoints read(const QString &path)
{
    Breakpoints breakpoints;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return breakpoints;
    for (const QByteArray &bytes : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(bytes).remove(QLatin1Char('\r')).split(QLatin1Char('\t'));
        bool ok = false;
        const int line = fields.value(1).toInt(&ok);
        // Skipped: blank lines, lines without a page name, and lines whose second field is not a
        // number or is below 1, e.g. "p\t0"; a third field becomes the condition.
        if (fields.size() < 2 || fields[0].isEmpty() || !ok || line < 1)
            continue;
        breakpoints[fields[0]].append({line, fields.value(2)});
    }
    return breakpoints;
}

void write(const QString &path, const Breakpoints &breakpoints)
{
    QByteArray bytes;
    for (auto it = breakpoints.cbegin(); it != breakpoints.cend(); ++it)
        for (const debugging::SourceBreakpoint &breakpoint : it.value()) {
            QString line = it.key() + QLatin1Char('\t') + QString::number(breakpoint.line);
            // Tabs in a condition become blanks and newlines are dropped, so the condition stays
            // one field on one line.
            if (!breakpoint.condition.isEmpty())
                line += QLatin1Char('\t') + QString(breakpoint.condition).replace(QLatin1Char('\t'), QLatin1Char(' '))
                                                .remove(QLatin1Char('\n'));
            bytes += line.toUtf8() + '\n';
        }
    // No bytes means no breakpoints: an existing file is removed, and a failed removal throws
    // Error.
    if (bytes.isEmpty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw Error(QStringLiteral("ファイル \"%1\" を削除できません").arg(path));
        return;
    }
    atomicfile::replace(path, bytes);
}

} // namespace breakpointfile
