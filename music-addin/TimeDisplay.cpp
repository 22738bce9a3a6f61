/*
 * Formats the preview position as minutes:seconds; 125000 ms shows "02:05", stopped shows "00:00".
 */
#include "TimeDisplay.h"

namespace onka {

QString timeText(std::optional<audio::Mode> mode, qint64 positionMs)
{
    const qint64 seconds = !mode || *mode == audio::Mode::Stopped ? 0 : positionMs / 1000;
    return QString::asprintf("%02lld:%02lld", seconds / 60, seconds % 60);
}

} // namespace onka
