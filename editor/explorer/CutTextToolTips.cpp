#include "CutTextToolTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

void CutTextToolTips::install(QAbstractItemView &view)
{
    view.setItemDelegate(new CutTextToolTips(&view));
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
