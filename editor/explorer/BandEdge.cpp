/*
 * A thin handle parented to the band, kept on the band's right edge by watching the band's resize
 * events. A left-button drag sets the band's fixed width within the bounds, and on release the
 * callback gets the new width if it changed.
 */
#include "BandEdge.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

// The maximum is raised to the minimum if lower, so std::clamp always gets a valid range.
BandEdge::BandEdge(QWidget &band, int minimum, int maximum, std::function<void(int)> dropped)
    : QWidget(&band)
    , m_band(band)
    , m_minimum(minimum)
    , m_maximum(std::max(minimum, maximum))
    , m_dropped(std::move(dropped))
{
    setObjectName(QStringLiteral("BandEdge"));
    setCursor(Qt::SplitHCursor);
    // The right margin set aside keeps the layout's content from lying under the handle; a band
    // without a layout is left as it is.
    if (QLayout *layout = band.layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setRight(Thickness);
        layout->setContentsMargins(margins);
    }
    band.installEventFilter(this);
    followBand();
}

int BandEdge::bounded(int width) const
{
    return std::clamp(width, m_minimum, m_maximum);
}

bool BandEdge::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the band handle its resize as usual.
    if (watched == &m_band && event->type() == QEvent::Resize)
        followBand();
    return false;
}

void BandEdge::followBand()
{
    setGeometry(m_band.width() - Thickness, 0, Thickness, m_band.height());
    // raise keeps the handle above the band's children.
    raise();
}

void BandEdge::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The screen x is used because the handle itself moves as the band widens.
    m_dragFrom = std::pair{event->globalPosition().x(), m_band.width()};
}

void BandEdge::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return QWidget::mouseMoveEvent(event);
    // For example, from x 200.0 at width 180 to x 237.6: moved 37.6 rounds to 38, giving width 218
    // before clamping.
    const double moved = event->globalPosition().x() - m_dragFrom->first;
    m_band.setFixedWidth(bounded(m_dragFrom->second + int(std::lround(moved))));
}

void BandEdge::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragFrom || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // A drag that ends at its starting width does not call dropped.
    const bool changed = m_band.width() != m_dragFrom->second;
    m_dragFrom.reset();
    if (changed)
        m_dropped(m_band.width());
}

void BandEdge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}
