/*
 * Keeps the add-ins' History.txt in a given folder. heading stamps a line with the system locale's
 * date and time, append adds code page 932 lines through atomicfile::update, and read decodes the
 * whole file. printable escapes what could break or hide inside a line.
 */
#include "HistoryFile.h"

#include "AtomicFile.h"
#include "Codec.h"
#include "HeaderFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace history {

namespace {

// Qt's long time form ends in the time zone, which the Windows long time form
// does not have (and whose name code page 932 may not hold).
QString longTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Removes each run of the letter t (the zone) together with the blanks around it. For example,
    // "HH:mm:ss t" becomes "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    return format.replace(zone, QString()).trimmed();
}

} // namespace

QString path(const QString &appDir)
{
    return appDir + QStringLiteral("History.txt");
}

QString heading(const QString &text, const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + u' '
           + locale.toString(when.time(), longTimeFormat(locale)) + text;
}

void append(const QString &appDir, const QStringList &lines)
{
    atomicfile::update(path(appDir), [&](const std::optional<QByteArray> &current) {
        QByteArray bytes = current.value_or(QByteArray());
        // When the file's last line lacks its line end, CR LF is added first, so the new lines do
        // not join that line.
        if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
            bytes += "\r\n";
        return bytes + header::joinLines(lines);
    });
}

std::optional<QString> read(const QString &appDir)
{
    if (!QFileInfo::exists(path(appDir)))
        return std::nullopt;
    return cp932::decode(atomicfile::readAll(path(appDir)));
}

QString printable(const QString &name)
{
    QString shown;
    for (const QChar c : cp932::withBytesShown(name)) {
        // Control characters become two upper-case hex digits: a tab (0x09) becomes "\x09", and
        // DEL becomes "\x7F".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            shown += c;
    }
    return shown;
}

} // namespace history
