#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Lets the event loop run until the condition holds or the time is up;
// true when it holds.
template <class Condition>
bool waitUntil(Condition condition, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
