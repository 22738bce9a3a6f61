/*
 * Waits for a running tool in two stages. waitForTool first polls it while the windows repaint
 * without taking input. Once kPatienceMs have passed, it shows a ToolWaitWindow modally; the
 * window polls on its own timer and accepts when the tool ends. The window's reject stops a tool
 * that is still running and records that, which waitForTool then reports as false.
 */
#include "ToolWait.h"

#include "Process.h"
#include "Seam.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Most tools are done well within this; only a slow one shows the window.
constexpr int kPatienceMs = 1500;
// Both the loop in waitForTool and the window's timer poll at this interval.
constexpr int kPollMs = 50;

} // namespace

ToolWaitWindow::ToolWaitWindow(process::Running &tool, const QString &waitingFor, QWidget *parent)
    : QDialog(parent), m_tool(tool), m_poll(new QTimer(this))
{
    setObjectName(QStringLiteral("ToolWaitWindow"));
    if (parent)
        setWindowTitle(parent->window()->windowTitle());
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(waitingFor, this);
    Button1 = new QPushButton(QStringLiteral("中止"), this);
    Button1->setToolTip(QStringLiteral("待っているプログラムを終了させます"));
    layout->addWidget(Label1);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (m_tool.waitForEnd(0))
            accept();
    });
    m_poll->start(kPollMs);
}

void ToolWaitWindow::reject()
{
    // A tool that has already ended is not stopped, so a window closed late does not count as a
    // stop.
    if (!m_tool.hasEnded()) {
        m_tool.stop();
        m_stopped = true;
    }
    QDialog::reject();
}

bool waitForTool(process::Running &tool, const QString &waitingFor, QWidget *parent)
{
    QElapsedTimer waited;
    waited.start();
    // With 50 ms polls and 1500 ms of patience, the window appears after about thirty unfinished
    // polls.
    while (!tool.waitForEnd(kPollMs)) {
        if (waited.elapsed() >= kPatienceMs) {
            ToolWaitWindow window(tool, waitingFor, parent);
            ui::seam().showModal(window);
            // A window closed some other way still leaves nothing running behind us.
            if (!tool.hasEnded())
                window.reject();
            return !window.stopped();
        }
        // The windows paint meanwhile; input waits until the tool has ended.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

bool waitForLinker(process::Running &linker, const QString &archive, QWidget *parent)
{
    return waitForTool(linker, QStringLiteral("リンカの終了を待っています。\n%1").arg(archive), parent);
}
