#pragma once

#include <QString>
#include <QStringList>

// Running the kit's linker on a base header that the add-in writes for it.
namespace linker {

// Writes baseHeaderLines to baseHeaderPath, then runs linkerPath with that
// path as its one argument and waits until it ends; its exit status is not
// looked at. Throws Error naming the linker when it cannot be started (also
// when linkerPath is empty), and Error naming the header when that cannot be
// written (the linker is then not run).
void run(const QString &linkerPath, const QString &baseHeaderPath, const QStringList &baseHeaderLines);

} // namespace linker
