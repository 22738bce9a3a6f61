#include "CutTextToolTips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

void CutTextToolTips::install(QAbstractItemView &view)
{
    view.setItemDelegate(new CutTextToolTips(&view));
    // A list lays its rows out as wide as their text; cut at the view's edge
    // instead, where the ellipsis shows that there is more.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

namespace {

// The part of the row that shows in the view.
QStyleOptionViewItem visiblePart(const QStyleOptionViewItem &option)
{
    QStyleOptionViewItem visible = option;
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        visible.rect = option.rect.intersected(view->viewport()->rect());
    return visible;
}

} // namespace

void CutTextToolTips::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, visiblePart(option), index);
}

QString CutTextToolTips::shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem visible = visiblePart(option);
    initStyleOption(&visible, index);
    const QWidget *widget = visible.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &visible, widget);
    // The style keeps a margin on each side of the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return visible.fontMetrics.elidedText(visible.text, visible.textElideMode, textRect.width() - 2 * margin);
}

bool CutTextToolTips::isCut(const QAbstractItemView &view, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const QRect shown = option.rect.intersected(view.viewport()->rect());
    return sizeHint(option, index).width() > shown.width();
}

bool CutTextToolTips::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !view || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty() || !isCut(*view, option, index)) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    return true;
}
