#pragma once

#include "DebugSession.h"

#include <QMap>
#include <QString>

// The project's breakpoints between runs: "Vesk.breakpoints" beside the
// base header, one breakpoint a line, in UTF-8: the page as the engine
// names it, a tab, the line, and a tab and the condition when it has one.
namespace breakpointfile {

using Breakpoints = QMap<QString, QList<debugging::SourceBreakpoint>>;

QString pathFor(const QString &dirHedPath);

// Lines that are not breakpoints are passed over; a missing file holds none.
Breakpoints read(const QString &path);
// Replaces the file whole; with no breakpoint left it is removed. Throws
// Error when it cannot be written.
void write(const QString &path, const Breakpoints &breakpoints);

} // namespace breakpointfile
