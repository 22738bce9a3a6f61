/*
 * Holds the one current seam in a function-local static, created as the Qt seam on first use, and
 * routes the shorthands and the error box through it.
 */
#include "Seam.h"

#include "Error.h"

#include <QApplication>

namespace ui {

namespace {
std::unique_ptr<Seam> &current()
{
    static std::unique_ptr<Seam> implementation = qtSeam();
    return implementation;
}
} // namespace

Seam &seam()
{
    return *current();
}

std::unique_ptr<Seam> install(std::unique_ptr<Seam> implementation)
{
    // Swapping hands the caller the previous implementation, so a test can put it back afterwards.
    std::swap(current(), implementation);
    return implementation;
}

Answer message(QWidget *parent, const QString &caption, const QString &text, Buttons buttons,
               Icon icon)
{
    return seam().message(parent, caption, text, buttons, icon);
}

void showError(const QString &text)
{
    QString caption = QApplication::applicationName();
    seam().message(QApplication::activeWindow(), caption, text, Buttons::Ok, Icon::Error);
}

void guarded(const std::function<void()> &work)
{
    // An Error shows its text(); any other std::exception shows its what(), read in the local
    // 8-bit encoding.
    try {
        work();
    } catch (const Error &error) {
        showError(error.text());
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace ui
