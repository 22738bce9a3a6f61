#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Shows the whole text of a row as its tool tip when the view cuts it short,
// either by eliding it or at the view's edge; rows shown whole get none.
class CutTextToolTips : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Gives the view this delegate.
    static void install(QAbstractItemView &view);

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Whether the row's text does not fit the part of the row that shows.
    bool isCut(const QAbstractItemView &view, const QStyleOptionViewItem &option,
               const QModelIndex &index) const;
};
