#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Draws a row that is wider than the view ending in "…" at the view's edge,
// and shows its whole text as its tool tip; rows shown whole get none.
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

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The row's text as it is drawn.
    QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
