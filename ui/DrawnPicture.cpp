/*
 * Fills the pixmap transparent first, so pixels the callback leaves untouched stay see-through,
 * then hands the callback an antialiasing painter.
 */
#include "DrawnPicture.h"

#include <QPainter>

namespace ui {

QPixmap drawnPicture(int width, int height, const std::function<void(QPainter &)> &draw)
{
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter);
    return picture;
}

} // namespace ui
