#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace process {
class Running;
}

// Waiting for the PMS saver: a saver that never ends would hold PIXA for
// good, so after a moment a window says what is being waited for and offers
// 中止, which ends the saver. Closing the window does the same.
class SaverWaitWindow : public QDialog
{
    Q_OBJECT
public:
    SaverWaitWindow(process::Running &saver, const QString &picture, QWidget *parent = nullptr);

    bool stopped() const { return m_stopped; }
    void reject() override;

    QLabel *Label1;
    QPushButton *Button1; // "中止"

private:
    process::Running &m_saver;
    QTimer *m_poll;
    bool m_stopped = false;
};

// Waits until the saver ends; false when the user stopped it.
bool waitForSaver(process::Running &saver, const QString &picture, QWidget *parent);
