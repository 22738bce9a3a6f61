#pragma once

#include <QString>

// Where the three programs keep their files: the settings file Vesk.ini, and
// the add-ins' History.txt and base headers.
//
// Run from a folder of their own that they may write (build/bin, a folder
// copied by hand), they keep them as ever: the editor in its working folder,
// each add-in beside its program file. Installed, the program folder is not
// theirs to write, and all three keep them in the user's folder
// $XDG_CONFIG_HOME/vesk/, whatever the working folder.
namespace settingsplace {

// The file the install rules put beside the installed programs. It marks the
// folder as installed even for a user who could write it (root).
QString installedMarkName();

// True when the programs in programFolder run installed: the folder holds the
// mark, or cannot be written.
bool isInstalled(const QString &programFolder);

// $XDG_CONFIG_HOME/vesk/ (normally ~/.config/vesk/), ending in a separator.
QString userFolder();

// The editor's folder of Vesk.ini. Both folders may lack their final
// separator; the result ends in one. The user's folder is created when it is
// the answer and missing.
QString editorFolder(const QString &programFolder, const QString &workingFolder);
// An add-in's folder of Vesk.ini, History.txt and its base header, likewise.
QString addInFolder(const QString &programFolder);

} // namespace settingsplace
