/*
 * Waits for the PMS saver: briefly with no window, then with a modal window that polls the saver
 * and accepts when it ends. Rejecting the window, by its button or otherwise, stops a saver still
 * running and marks the wait as stopped.
 */
#include "SaverWait.h"

#include "Process.h"
#include "Seam.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Most pictures are done well within this; only a slow saver shows the window.
constexpr int kPatienceMs = 1500;
constexpr int kPollMs = 100;

} // namespace

SaverWaitWindow::SaverWaitWindow(process::Running &saver, const QString &picture, QWidget *parent)
    : QDialog(parent), m_saver(saver), m_poll(new QTimer(this))
{
    setObjectName(QStringLiteral("SaverWaitWindow"));
    setWindowTitle(QStringLiteral("PIXA"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("PMS保存プログラムの終了を待っています。\n%1").arg(picture), this);
    Button1 = new QPushButton(QStringLiteral("中止"), this);
    Button1->setToolTip(QStringLiteral("PMS保存プログラムを終了させます"));
    layout->addWidget(Label1);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // Polled every 100 ms, so the window closes soon after the saver ends.
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (m_saver.hasEnded())
            accept();
    });
    m_poll->start(kPollMs);
}

void SaverWaitWindow::reject()
{
    // A saver that already ended is not stopped, so a late reject still counts as success.
    if (!m_saver.hasEnded()) {
        m_saver.stop();
        m_stopped = true;
    }
    QDialog::reject();
}

bool waitForSaver(process::Running &saver, const QString &picture, QWidget *parent)
{
    if (saver.waitForEnd(kPatienceMs))
        return true;
    SaverWaitWindow window(saver, picture, parent);
    ui::seam().showModal(window);
    // A window closed some other way still leaves nothing running behind us.
    if (!saver.hasEnded())
        window.reject();
    return !window.stopped();
}
