#pragma once

#include <QString>

// The first start of the installed editor for a user. A package cannot write
// into its users' homes, so the editor itself does what the set-up does for
// build/bin: it registers the open kit installed beside it, where the user
// has no kit of that kind, and names its PMS saver in the settings file.
namespace firststart {

// True when the editor in programFolder runs installed and settingsFolder
// (the user's settings folder) holds no settings file yet.
bool isFirstInstalledStart(const QString &programFolder, const QString &settingsFolder);

// On the first installed start, registers the open kit of programFolder
// where its keys are missing; otherwise does nothing. Throws Error when the
// registry store or the settings file cannot be written.
void registerInstalledKit(const QString &programFolder, const QString &settingsFolder);

} // namespace firststart
