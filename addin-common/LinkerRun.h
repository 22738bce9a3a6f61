#pragma once

#include <QString>
#include <QStringList>

// Running the kit's linker on a base header that the add-in writes for it.
namespace linker {

// Writes baseHeaderLines to baseHeaderPath, then runs linkerPath with that
// path as its one argument and waits until it ends. The linker failed when it
// ends with a non-zero status or a crash, or, since a kit linker may exit 0
// after failing, when archive is not new or changed afterwards; that throws
// Error with the linker's own words (its standard error). Also throws Error
// naming the linker when it cannot be started (also when linkerPath is
// empty), and Error naming the header when that cannot be written or a line
// of it holds what the header's code page cannot (the linker is then not
// run).
void run(const QString &linkerPath, const QString &baseHeaderPath, const QStringList &baseHeaderLines,
         const QString &archive);

} // namespace linker
