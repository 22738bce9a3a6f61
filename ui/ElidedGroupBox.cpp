#include "ElidedGroupBox.h"

#include <QStyleOptionGroupBox>
#include <QStylePainter>

QString ElidedGroupBox::shownTitle() const
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The title keeps the same room from the right edge as from the left.
    const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    const int room = width() - 2 * std::max(label.left(), 0);
    return fontMetrics().elidedText(title(), Qt::ElideRight, room);
}

void ElidedGroupBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.text = shownTitle();
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}
