#include "Application.h"

#include "AccessibleNames.h"
#include "Seam.h"

#include <QFont>
#include <QWidget>

Application::Application(int &argc, char **argv, const QString &name)
    : QApplication(argc, argv)
{
    setApplicationName(name);
    // The forms are laid out for "ＭＳ Ｐゴシック" at 12 pixels; IPA P Gothic has
    // the same metrics and is what Debian has.
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Show && receiver->isWidgetType()) {
        if (auto *window = static_cast<QWidget *>(receiver); window->isWindow())
            ui::nameControls(*window);
    }
    bool handled = false;
    ui::guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
