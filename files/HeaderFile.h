#pragma once

#include "Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The kit's header files (".HED"): lines of code page 932 text, read and
// written whole. Lines are compared whole and exactly.
namespace header {

// Lines end in CR LF, a lone CR or a lone LF; a final line break does not
// start another line. readLines throws Error::cannotRead naming the file.
QStringList readLines(const QString &path);
QStringList splitLines(const QByteArray &bytes);

// CR LF after every line, the last one included; the file is replaced
// atomically. Throws Error::cannotWrite naming the file.
void writeLines(const QString &path, const QStringList &lines);
QByteArray joinLines(const QStringList &lines);

// The failure of a header's line (from 1), naming the file and the line.
Error lineError(const QString &path, int line, const QString &message);

// A line taken by position past the end reads as empty.
QString lineAt(const QStringList &lines, int index);

// The base header's blocks "#NAME", "#CANT" and "#NL". Every line is scanned,
// so a later block wins; the fields of a block that is absent stay nullopt.
struct BaseHeader
{
    std::optional<QString> name, compilerHeader, sourceFolder, objectFolder, linkerHeader,
        linkInputFolder, archivePath;
};
BaseHeader parseBaseHeader(const QStringList &lines);

struct DirHedFields
{
    QString name, compilerHeader, sourceFolder, objectFolder, linkerHeader, linkInputFolder,
        archivePath;
};
// The eighteen lines of the editor's base header, blocks closed by "AUTO,END".
QStringList dirHedLines(const DirHedFields &f);

QStringList compilerHeaderLines(const QStringList &entries); // "#SYSTEM35", then the entries
QStringList linkerHeaderLines(const QStringList &names);     // "1," + name; empty entries stay empty

// The entries of a compiler header: every line but "#SYSTEM35"; an empty line
// is an empty entry, a line naming a ".adv" file (any case) is cut after the
// first ".adv", any other line is dropped. Entry k is page k of the scenario.
QStringList compilerHeaderEntries(const QStringList &lines);

// The archive name rule: when the three bytes before the last four (the
// extension) are marker ("_SA", "_GA", "_MA", "_WA") without regard to case,
// the path stays; otherwise its last four bytes give way to marker + ".ALD".
// Counts bytes of the code page 932 text.
QString archiveName(const QString &path, const QString &marker);

} // namespace header
