#pragma once

#include <QPixmap>

#include <functional>

class QPainter;

namespace ui {

// A picture drawn in code, for the forms' icons and logos: a transparent
// pixmap of the given size, drawn with antialiasing.
QPixmap drawnPicture(int width, int height, const std::function<void(QPainter &)> &draw);

} // namespace ui
