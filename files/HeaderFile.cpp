/*
 * Reads and writes the kit's header files as lists of code page 932 lines through atomicfile, and
 * builds or parses the base, compiler and linker headers. splitLines and joinLines work on bytes,
 * readLines and writeLines add the file, and the block functions work on line lists only.
 */
#include "HeaderFile.h"

#include "AtomicFile.h"
#include "Codec.h"

namespace header {

QStringList splitLines(const QByteArray &bytes)
{
    QStringList lines;
    const char *s = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype begin = 0;
    while (begin < n) {
        qsizetype end = begin;
        while (end < n && s[end] != '\r' && s[end] != '\n')
            ++end;
        // fromRawData shares the bytes without copying; decode uses them while bytes is still
        // alive.
        lines.append(cp932::decode(QByteArray::fromRawData(s + begin, end - begin)));
        // CR and then LF are each skipped once: "a\r\nb" gives two lines, "a\n\nb" three with an
        // empty middle one, and empty bytes give none.
        if (end < n && s[end] == '\r')
            ++end;
        if (end < n && s[end] == '\n')
            ++end;
        begin = end;
    }
    return lines;
}

QStringList readLines(const QString &path)
{
    return splitLines(atomicfile::readAll(path));
}

QByteArray joinLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += cp932::encode(line) + "\r\n";
    return bytes;
}

void writeLines(const QString &path, const QStringList &lines)
{
    atomicfile::replace(path, joinLines(lines));
}

QString lineAt(const QStringList &lines, int index)
{
    return index >= 0 && index < lines.size() ? lines.at(index) : QString();
}

BaseHeader parseBaseHeader(const QStringList &lines)
{
    BaseHeader h;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line == u"#NAME") {
            // Fields are taken by position after their marker; lineAt turns a missing line into an
            // empty QString, so a block cut short leaves its fields set but empty rather than
            // nullopt.
            h.name = lineAt(lines, i + 1);
        } else if (line == u"#CANT") {
            h.compilerHeader = lineAt(lines, i + 1);
            h.sourceFolder = lineAt(lines, i + 2);
            h.objectFolder = lineAt(lines, i + 3);
        } else if (line == u"#NL") {
            h.linkerHeader = lineAt(lines, i + 1);
            h.linkInputFolder = lineAt(lines, i + 2);
            h.archivePath = lineAt(lines, i + 3);
        }
    }
    return h;
}

QStringList dirHedLines(const DirHedFields &f)
{
    const QString end = QStringLiteral("AUTO,END");
    // Empty lines separate the blocks, and each block's fields follow its marker in the order
    // parseBaseHeader reads them.
    return {QString(), QStringLiteral("#NAME"), f.name, QString(), QString(),
            QStringLiteral("#CANT"), f.compilerHeader, f.sourceFolder, f.objectFolder, end,
            QString(), QString(),
            QStringLiteral("#NL"), f.linkerHeader, f.linkInputFolder, f.archivePath, end,
            QString()};
}

QStringList compilerHeaderLines(const QStringList &entries)
{
    return QStringList{QStringLiteral("#SYSTEM35")} + entries;
}

QStringList compilerHeaderEntries(const QStringList &lines)
{
    const QString adv = QStringLiteral(".adv");
    QStringList entries;
    for (const QString &line : lines) {
        if (line == QLatin1String("#SYSTEM35"))
            continue;
        if (line.isEmpty()) {
            entries.append(QString());
            continue;
        }
        // The cut keeps the first ".adv" in any case: "a.ADV ; x" gives "a.ADV".
        const qsizetype at = line.indexOf(adv, 0, Qt::CaseInsensitive);
        if (at >= 0)
            entries.append(line.left(at + adv.size()));
    }
    return entries;
}

QStringList linkerHeaderLines(const QStringList &names)
{
    QStringList lines;
    for (const QString &name : names)
        lines.append(name.isEmpty() ? QString() : QStringLiteral("1,") + name);
    return lines;
}

QString archiveName(const QString &path, const QString &marker)
{
    const QByteArray bytes = cp932::encode(path);
    // For "X_SA.ALD" (8 bytes) the three bytes from index 1 are "_SA", which keeps the path when
    // marker is "_SA"; "DATA.ALD" gives "ATA".
    const QByteArray before = bytes.size() >= 7 ? bytes.mid(bytes.size() - 7, 3) : QByteArray();
    if (before.compare(cp932::encode(marker), Qt::CaseInsensitive) == 0)
        return path;
    // Otherwise the last four bytes are dropped: "DATA.ALD" with "_GA" gives "DATA_GA.ALD"; a path
    // under four bytes loses them all.
    return cp932::decode(bytes.left(std::max<qsizetype>(bytes.size() - 4, 0)) + cp932::encode(marker)
                         + ".ALD");
}

Error lineError(const QString &path, int line, const QString &message)
{
    return Error(QStringLiteral("\"%1\" の %2 行目: %3").arg(path).arg(line).arg(message));
}

} // namespace header
