#pragma once

#include <QString>

// The association of scenario files (*.adv) with the editor, the XDG way: a
// MIME type for *.adv, a desktop entry that starts the editor with the file,
// and that entry as the type's default application in mimeapps.list.
//
// An installed editor finds the MIME type and its desktop entry installed
// with it; its association is only that entry as the default application.
namespace association {

// The MIME type we register for *.adv.
QString advMimeType();
// The shared-mime-info package that declares it: *.adv, Shift-JIS text, a kind
// of text/plain.
QByteArray advMimePackage();
// The id of the desktop entry installed with the programs.
QString installedDesktopId();
// Where the three pieces live (for the curious and for tests).
QString mimePackagePath();   // $XDG_DATA_HOME/mime/packages/vesk-adv.xml
QString desktopEntryPath();  // $XDG_DATA_HOME/applications/vesk-adv.desktop
QString mimeAppsListPath();  // $XDG_CONFIG_HOME/mimeapps.list

// True when all three pieces are present, or when the installed entry is
// the default and installed (false when they cannot be read).
bool isAdvAssociated();
// editorPath is the editor's program file; it is written resolved. An
// installed editor writes only the default application.
// Throws Error when a piece cannot be written.
void associateAdv(const QString &editorPath);
// Deletes the three pieces; missing ones are passed over. Other lines of
// mimeapps.list are kept. Throws Error when a piece cannot be removed.
void removeAdvAssociation();

// The Exec value for a program and %F (every file chosen, to one editor),
// quoted per the Desktop Entry rules.
QString desktopExecLine(const QString &programPath);

} // namespace association
