#pragma once

#include <QString>

// The per-user base folders of the XDG layout, where the registry store, the
// association and the Windows folder live. A variable that is unset or not an
// absolute path is ignored, as the XDG rules say.
namespace xdg {

QString dataHome();   // $XDG_DATA_HOME or ~/.local/share
QString configHome(); // $XDG_CONFIG_HOME or ~/.config

} // namespace xdg
