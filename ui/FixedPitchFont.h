#pragma once

#include <QFont>

// A fixed-pitch font of the given pixel size for text that lines up in
// columns (scenarios, the tools' messages). IPA Gothic when it is installed,
// whatever the locale would match first, else the desktop's fixed font.
QFont fixedPitchFont(int pixelSize);
