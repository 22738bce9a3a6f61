#pragma once

#include <QString>

#include <sys/types.h>

// The per-user base folders of the XDG layout, where the registry store, the
// association and the Windows folder live. A variable that is unset or not an
// absolute path is ignored, as the XDG rules say.
namespace xdg {

QString dataHome();   // $XDG_DATA_HOME or ~/.local/share
QString configHome(); // $XDG_CONFIG_HOME or ~/.config

// What the programs make under those folders is the user's alone (the XDG
// rule for a missing folder; project paths and history are personal).
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

} // namespace xdg
