#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// While a build's tool runs, the editor paints but takes no input: what the
// user types or clicks meanwhile is dropped, not kept for later, so that it
// cannot land in a document once the tool has ended. Only the one stop
// control takes clicks, and Esc asks to stop. Closing a window waits too.
class RunBlocking : public QObject
{
    Q_OBJECT
public:
    RunBlocking(QWidget *stopControl, std::function<void()> stop);
    ~RunBlocking() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isStopControl(QObject *watched) const;

    QPointer<QWidget> m_stopControl;
    std::function<void()> m_stop;
};
