#pragma once
// What the editor's benches share: a seam that declines every question, so
// that nothing waits for a user, and the best of several timed runs.
#include "Seam.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

class QuietSeam : public ui::Seam
{
public:
    ui::Answer message(QWidget *, const QString &, const QString &, ui::Buttons, ui::Icon) override
    {
        return ui::Answer::No;
    }
    std::optional<QString> openFile(QWidget *, const ui::FileRequest &) override { return {}; }
    std::optional<QString> saveFile(QWidget *, const ui::FileRequest &) override { return {}; }
    std::optional<QString> chooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    std::optional<QString> prompt(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    bool print(QWidget *, QPrinter &) override { return false; }
    int showModal(QDialog &) override { return 0; }
};

// The shortest of runs timings of work, in milliseconds.
inline double bestMilliseconds(int runs, const std::function<void()> &work)
{
    double best = 1e12;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}
