#include "RunBlocking.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

RunBlocking::RunBlocking(QWidget *stopControl, std::function<void()> stop)
    : m_stopControl(stopControl)
    , m_stop(std::move(stop))
{
    qApp->installEventFilter(this);
}

RunBlocking::~RunBlocking()
{
    // Input that came after the last look at the queue is dropped as well.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
}

bool RunBlocking::isStopControl(QObject *watched) const
{
    return m_stopControl && watched == m_stopControl.data();
}

bool RunBlocking::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            m_stop();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A click comes to the window first, which hands it to the widget
        // under the pointer; that one decides.
        return !watched->isWindowType() && !isStopControl(watched);
    case QEvent::Close:
        // The window system's close box; windows we close ourselves close.
        if (!event->spontaneous())
            return false;
        event->ignore();
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}
