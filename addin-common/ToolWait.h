#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace process {
class Running;
}

// Waiting for a kit tool that may never end (the PMS saver, the linker): the
// add-in's windows go on painting while input is held back, and after a
// moment a window says what is being waited for and offers 中止, which ends
// the tool with everything it started. Closing the window does the same.
class ToolWaitWindow : public QDialog
{
    Q_OBJECT
public:
    ToolWaitWindow(process::Running &tool, const QString &waitingFor, QWidget *parent = nullptr);

    bool stopped() const { return m_stopped; }
    void reject() override;

    QLabel *Label1;       // what is being waited for
    QPushButton *Button1; // "中止"

private:
    process::Running &m_tool;
    QTimer *m_poll;
    bool m_stopped = false;
};

// Waits until the tool ends; false when the user stopped it.
bool waitForTool(process::Running &tool, const QString &waitingFor, QWidget *parent);

// The same for the linker writing archive.
bool waitForLinker(process::Running &linker, const QString &archive, QWidget *parent);
