#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures of the player's buttons and of the About box, drawn here so
// that they scale and need no image files.
namespace pictures {

QIcon previous(); // a bar and a left-pointing triangle
QIcon playPause(); // a right-pointing triangle and a pause sign
QIcon stop();     // a square
QIcon next();     // a right-pointing triangle and a bar

QPixmap aboutPicture(); // 32 by 32: a pair of quavers

} // namespace pictures
