/*
 * Draws the player's button icons and the About picture in code. Each icon goes through drawn,
 * which sets up a 16 by 16 picture with no outline and a dark grey fill before the shape function
 * runs. The triangles share one helper that spans y 3 to 13 with its tip at y 8.
 */
#include "PlayerPictures.h"

#include "DrawnPicture.h"

#include "DrawnPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace pictures {

namespace {

constexpr int kSide = 16;

QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    return QIcon(ui::drawnPicture(kSide, kSide, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x20, 0x20, 0x20));
        draw(painter);
    }));
}

// The base is a vertical edge on the side away from the tip. Example: triangle(p, 5, 13, false)
// puts the base at x 13 and the tip at x 5, so it points left.
void triangle(QPainter &painter, qreal left, qreal right, bool pointsRight)
{
    const qreal tip = pointsRight ? right : left, base = pointsRight ? left : right;
    painter.drawPolygon(QPolygonF({QPointF(base, 3), QPointF(tip, 8), QPointF(base, 13)}));
}

} // namespace

QIcon previous()
{
    return drawn([](QPainter &p) {
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle(p, 5, 13, false);
    });
}

QIcon playPause()
{
    return drawn([](QPainter &p) {
        triangle(p, 1, 8, true);
        p.drawRect(QRectF(10, 3, 2, 10));
        p.drawRect(QRectF(13, 3, 2, 10));
    });
}

QIcon stop()
{
    return drawn([](QPainter &p) { p.drawRect(QRectF(4, 4, 8, 8)); });
}

QIcon next()
{
    return drawn([](QPainter &p) {
        triangle(p, 3, 11, true);
        p.drawRect(QRectF(11, 3, 2, 10));
    });
}

QPixmap aboutPicture()
{
    // It has its own 32 by 32 size and blue fill, so it does not go through drawn.
    return ui::drawnPicture(32, 32, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x3f, 0x8f));
        p.drawEllipse(QRectF(4, 21, 9, 7));
        p.drawEllipse(QRectF(18, 18, 9, 7));
        p.drawRect(QRectF(11, 6, 2, 19));
        p.drawRect(QRectF(25, 3, 2, 19));
        // The beam is a slanted quadrilateral that joins the stem tops at (11, 6) and (27, 3).
        p.drawPolygon(QPolygonF({QPointF(11, 6), QPointF(27, 3), QPointF(27, 8), QPointF(11, 11)}));
    });
}

} // namespace pictures
