#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The open kit's compiler: the scenario sources a base header's compiler
// header lists, compiled by the free compiler of the language (xsys35c) into
// one object per source in the object folder, where the linker finds them by
// the names the source list editor writes into the linker header.
namespace compiling {

// The free compiler: "xsys35c" along PATH, else beside our own program;
// "" when there is none.
QString findCompiler(const QString &ownFolder);

// The engine version the compiler builds for: that of the kit chosen in the
// settings file ("System") of the working folder, else of the settings file
// beside our program; System35's when none is chosen.
QString systemVersion(const QString &workingFolder, const QString &ownFolder);

// The object the linker header names for a compiler header entry: the
// entry with ".sco" in place of its extension.
QString objectNameOf(const QString &entry);

// The compiler's report as the kit output band reads it, all in UTF-8:
// "FILE line N column M:" with FILE as a path from headerFolder (the
// compiler names files relative to the compiler header's folder) and M
// counted in bytes of the line's code page 932 form instead of UTF-8, the
// caret under the echoed line moved to match.
QByteArray reportOf(const QByteArray &compilerOutput, const QString &headerFolder);

// Compiles the sources of the base header's last "#CANT" block with the
// compiler found by findCompiler. Its report goes to standard error as
// reportOf makes it. Throws Error (in Japanese) when the compiler is missing,
// a header is missing or malformed, or compiling failed; the objects of the
// compiler header's entries are then removed, so that a link does not pack
// those of an earlier build.
void compile(const QString &baseHeaderPath, const QString &ownFolder);

} // namespace compiling
