#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace process {
class Running;
}

// Running the kit's linker on a base header that the add-in writes for it.
namespace linker {

// Waits until the linker writing archive ends (waitForLinker of ToolWait.h
// in a window); false when the user stopped it.
using Wait = std::function<bool(process::Running &linker, const QString &archive)>;

// The linker was stopped by the user before it ended.
class Stopped : public Error
{
public:
    using Error::Error;
};

// Writes baseHeaderLines to baseHeaderPath, then runs linkerPath with that
// path as its one argument and waits until it ends through wait; a linker
// stopped there throws Stopped naming the archive. The linker failed when it
// ends with a non-zero status or a crash, or, since a kit linker may exit 0
// after failing, when archive is not new or changed afterwards; that throws
// Error with the linker's own words (its standard error). Also throws Error
// naming the linker when it cannot be started (also when linkerPath is
// empty), and Error naming the header when that cannot be written or a line
// of it holds what the header's code page cannot (the linker is then not
// run).
void run(const QString &linkerPath, const QString &baseHeaderPath, const QStringList &baseHeaderLines,
         const QString &archive, const Wait &wait);

} // namespace linker
