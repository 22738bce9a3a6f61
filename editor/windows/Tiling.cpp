/*
 * Lays the visible, non-minimized sub-windows of an MDI area out as equal strips across its
 * viewport: rows for Vertical, columns for Horizontal. The topmost window takes the first strip.
 */
#include "Tiling.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void tileSubWindows(QMdiArea &mdiArea, Qt::Orientation stacking)
{
    QList<QMdiSubWindow *> windows;
    const QList<QMdiSubWindow *> stacked = mdiArea.subWindowList(QMdiArea::StackingOrder);
    // StackingOrder lists the topmost window last, so walking it backwards puts that window in the
    // top or left strip.
    for (auto it = stacked.crbegin(); it != stacked.crend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized())
            windows.append(*it);
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea.viewport()->rect();
    const int count = int(windows.size());
    const int extent = stacking == Qt::Vertical ? area.height() : area.width();
    for (int i = 0; i < count; ++i) {
        // Integer division hands out the remainder without gaps: extent 100 over 3 windows gives
        // 0–33, 33–66 and 66–100.
        const int from = extent * i / count;
        const int to = extent * (i + 1) / count;
        QMdiSubWindow *window = windows[i];
        // A maximized window is restored first, so that it leaves the maximized state and takes
        // its strip.
        if (window->isMaximized())
            window->showNormal();
        window->setGeometry(stacking == Qt::Vertical ? QRect(0, from, area.width(), to - from)
                                                     : QRect(from, 0, to - from, area.height()));
    }
}
