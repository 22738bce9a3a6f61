#pragma once

#include "AudioPlayer.h"

#include <QString>

#include <optional>

namespace onka {

// The preview position as "%02d:%02d" minutes and seconds (more minute digits
// when needed); "00:00" when nothing is open or the player is stopped.
QString timeText(std::optional<audio::Mode> mode, qint64 positionMs);

} // namespace onka
