#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

// Makes a list or tree answer the keyboard as a list of the platform does:
// a row made current by the arrow keys, Page Up/Down, Home/End or a typed
// letter is reported as a click on it, and Enter on a row as a double click
// (which also opens or closes a tree's branch, as a double click does).
class KeyboardClicks : public QObject
{
    Q_OBJECT
public:
    KeyboardClicks(QAbstractItemView &view, std::function<void()> click,
                   std::function<void()> doubleClick);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void doubleClickCurrent();

    QAbstractItemView &m_view;
    std::function<void()> m_click;
    std::function<void()> m_doubleClick;
    // Set while the view handles a key press, so that only the rows the
    // keyboard moves to count as clicked, not those a mouse press or the
    // program selects.
    bool m_keyPressed = false;
};
