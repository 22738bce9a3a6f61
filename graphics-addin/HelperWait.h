#pragma once

#include "PluginProtocol.h"

#include <optional>

// Waits for the plug-in helper's answer on the window's thread without
// freezing the window: it goes on painting while user input is held back,
// and once the wait has lasted a moment a small window offers 中止. The
// limit counts the helper's silence; every note starts it again. Nothing
// when the user ended the wait. Without a window system it simply blocks.
std::optional<pluginprotocol::Status> waitForAnswer(int socket, pluginprotocol::Incoming &answer, int silenceMs);
