/*
 * Watches a view's key presses so that keyboard moves are reported as clicks and Enter as a double
 * click. The event filter raises m_keyPressed while a key press passes on to the view. The
 * currentChanged handler calls the click callback only inside that window, and Enter is taken over
 * before the view sees it.
 */
#include "KeyboardClicks.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QTreeView>

KeyboardClicks::KeyboardClicks(QAbstractItemView &view, std::function<void()> click,
                               std::function<void()> doubleClick)
    : QObject(&view)
    , m_view(view)
    , m_click(std::move(click))
    , m_doubleClick(std::move(doubleClick))
{
    view.installEventFilter(this);
    connect(view.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (m_keyPressed && current.isValid())
                    m_click();
            });
}

bool KeyboardClicks::eventFilter(QObject *watched, QEvent *event)
{
    // Every event that reaches the view after the key press ends it.
    m_keyPressed = event->type() == QEvent::KeyPress;
    if (watched != &m_view || !m_keyPressed)
        return false;
    const auto key = static_cast<QKeyEvent *>(event)->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !m_view.currentIndex().isValid())
        return false;
    // Cleared before the double-click callback runs, so a current row that the callback changes is
    // not reported as a click.
    m_keyPressed = false;
    doubleClickCurrent();
    return true;
}

void KeyboardClicks::doubleClickCurrent()
{
    const QModelIndex current = m_view.currentIndex();
    if (auto *tree = qobject_cast<QTreeView *>(&m_view);
        tree && tree->expandsOnDoubleClick() && tree->model()->hasChildren(current))
        tree->setExpanded(current, !tree->isExpanded(current));
    m_doubleClick();
}
