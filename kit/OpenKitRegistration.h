#pragma once

#include <QString>
#include <QStringList>

// Makes the open kit the one the settings dialog offers on a machine that
// has no kit of its own: the compiler, linker and decoder of the open kit
// (vesk-compile, vesk-link, vesk-run) and its PMS saver (vesk-pmss), all in
// toolFolder.
namespace openkit {

// The tool program's path in toolFolder.
QString toolPath(const QString &toolFolder, const QString &program);

// Writes each kit key of the registry store that is missing, with its three
// values naming the open kit's tools, and "Pmss" of the settings file in
// settingsFolder when it is empty. A key that exists is left as it is, even
// when it lacks a value, and so is a "Pmss" that names anything. Returns what
// was written, one line each ("Software\AliceSoft\Sys36IDE", "Pmss"). Throws
// Error when the store or the settings file cannot be written.
QStringList registerWhereMissing(const QString &toolFolder, const QString &settingsFolder);

} // namespace openkit
