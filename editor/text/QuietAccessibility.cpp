#include "QuietAccessibility.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QPointer>

namespace quietaccessibility {

namespace {

struct State
{
    bool listening = QAccessible::isActive();
    QList<QPointer<QsciScintilla>> widgets;
};

State &state()
{
    static State s;
    return s;
}

bool isManaged(QObject *object)
{
    for (const QPointer<QsciScintilla> &text : state().widgets)
        if (text == object)
            return true;
    return false;
}

// The accessible a widget has while nobody listens.
class PlainText : public QAccessibleWidget
{
public:
    explicit PlainText(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::EditableText)
    {
    }
};

// Asked before the widget's own factory: Qt asks for the most derived class
// first, and the widget's own answers only for its base class.
QAccessibleInterface *plainWhileNobodyListens(const QString &className, QObject *object)
{
    if (state().listening || className != QLatin1String("QsciScintilla") || !isManaged(object))
        return nullptr;
    return new PlainText(static_cast<QWidget *>(object));
}

// Drops the accessible the widget has unless it suits whether anybody
// listens; the next one asked for will.
void renewAccessible(QsciScintilla *text)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(text);
    if (accessible && (dynamic_cast<PlainText *>(accessible) != nullptr) == state().listening)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
}

void follow(QsciScintilla *text)
{
    text->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, changeEventMask());
    renewAccessible(text);
}

class Observer : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        state().listening = active;
        state().widgets.removeAll(nullptr);
        for (const QPointer<QsciScintilla> &text : state().widgets)
            follow(text);
    }
};

void installOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(plainWhileNobodyListens);
        static Observer observer;
        QAccessible::installActivationObserver(&observer);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

unsigned long changeEventMask()
{
    // Every change carries how it was made (by the user, an undo, a redo),
    // so text changes can only be left out with all the others; nothing but
    // the accessibility support listens to them.
    return state().listening ? QsciScintillaBase::SC_MODEVENTMASKALL : 0;
}

void manage(QsciScintilla *text)
{
    installOnce();
    state().widgets.removeAll(nullptr);
    state().widgets.append(text);
    // The widget's own accessible may have been made while it was built.
    follow(text);
}

} // namespace quietaccessibility
