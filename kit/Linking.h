#pragma once

#include <QString>
#include <QStringList>

// The open linker: packs the files a linker header lists into the ALD
// archive set a base header names.
namespace linking {

// Reads the base header's last "#NL" block (linker header, object folder,
// archive path) and the linker header it names, then writes every volume
// of the archive. Line k of the linker header, "v,name", becomes link number
// k in volume v; an empty line leaves its number free. Volume 1 is the named
// archive, volume v the same name with the v-th letter before the extension.
// Nothing is written unless every volume could be built; a failure throws
// Error naming the file and line. The volumes are replaced together: a run
// that dies leaves the old set or one the next run completes first; the
// volumes it so completed are returned.
QStringList link(const QString &baseHeaderPath);

} // namespace linking
