#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QStringList>
#include <QWidget>

// The controls of a shown window that a screen reader would announce
// without a name, or under the name of another control beside them (two
// buttons of the same caption may share it), as "ClassName objectName".
inline QStringList unnamedControls(const QWidget &window)
{
    const auto nameOf = [](QWidget *widget) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    const auto describe = [](const QWidget *widget) {
        return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
    };
    QStringList faults;
    QList<QWidget *> controls;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        const bool control = widget->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(widget);
        if (control && widget->isVisibleTo(&window) && !widget->objectName().startsWith(QLatin1String("qt_")))
            controls << widget;
    }
    for (QWidget *widget : controls) {
        const QString name = nameOf(widget);
        if (name.isEmpty()) {
            faults << describe(widget) + QStringLiteral(" has no name");
            continue;
        }
        for (QWidget *other : controls) {
            if (other == widget || other->parentWidget() != widget->parentWidget() || nameOf(other) != name)
                continue;
            const auto *a = qobject_cast<QAbstractButton *>(widget);
            const auto *b = qobject_cast<QAbstractButton *>(other);
            if (!(a && b && a->text() == b->text() && !a->text().isEmpty()))
                faults << describe(widget) + QStringLiteral(" shares \"") + name + QStringLiteral("\"");
        }
    }
    return faults;
}
