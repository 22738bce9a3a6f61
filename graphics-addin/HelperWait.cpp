/*
 * Waits for one answer on the plug-in helper's socket while the window's event loop keeps running.
 * A QSocketNotifier reads each message once the socket turns readable. An Alive note restarts the
 * single-shot silence timer, any other status ends the wait with that status, and the timer
 * running out ends it with TimedOut. A second timer builds the modal wait window after
 * kShowAfterMs, and that window's button ends the wait with no status. Every one of these sets the
 * shared done flag that the local loop tests.
 */
#include "HelperWait.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace pluginprotocol;

namespace {

// Most calls answer within this; only a longer wait shows a window.
constexpr int kShowAfterMs = 700;

std::unique_ptr<QDialog> waitWindow(const std::function<void()> &abort)
{
    auto window = std::make_unique<QDialog>(QApplication::activeWindow(), Qt::Dialog);
    window->setObjectName(QStringLiteral("PluginWait"));
    window->setWindowTitle(QStringLiteral("PIXA"));
    window->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(QStringLiteral("プラグインの応答を待っています。"), window.get()));
    auto *button = new QPushButton(QStringLiteral("中止"), window.get());
    layout->addWidget(button, 0, Qt::AlignHCenter);
    QObject::connect(button, &QPushButton::clicked, abort);
    return window;
}

} // namespace

std::optional<Status> waitForAnswer(int socket, Incoming &answer, int silenceMs)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Off the GUI thread, or in an application without widgets, the blocking receiveAnswer waits
    // instead.
    if (!app || QThread::currentThread() != app->thread())
        return receiveAnswer(socket, answer, silenceMs);

    std::optional<Status> outcome;
    bool done = false;
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, [&] {
        outcome = Status::TimedOut;
        done = true;
    });
    QSocketNotifier readable(socket, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        // Once the outcome is decided it stays fixed, so a notifier that fires before the loop
        // exits does not read into answer again.
        if (done)
            return;
        const Status status = receive(socket, answer, 0);
        if (status == Status::Alive) {
            silence.start(silenceMs);
            return;
        }
        outcome = status;
        done = true;
    });
    std::unique_ptr<QDialog> window;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] {
        // An abort leaves outcome empty, so the caller gets nothing back.
        window = waitWindow([&] { done = true; });
        window->show();
    });
    silence.start(silenceMs);
    later.start(kShowAfterMs);
    QEventLoop loop;
    while (!done) {
        // Once the window shows it is modal: only its button takes input.
        const auto input = window ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        loop.processEvents(input | QEventLoop::WaitForMoreEvents);
    }
    return outcome;
}
