#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QWidget>

namespace ui {

namespace {

QString withoutMnemonic(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&(?=.)")));
}

bool isControl(const QWidget &widget)
{
    return widget.focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton *>(&widget);
}

// A label of the same parent that ends just above the widget's top or just
// before its left edge, level with it: how the forms caption a field.
const QLabel *captionOf(const QWidget &widget)
{
    constexpr int kNear = 6;
    const QRect field = widget.geometry();
    const QLabel *best = nullptr;
    int bestGap = kNear + 1;
    for (const QLabel *label : widget.parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->text().isEmpty() || (label->buddy() && label->buddy() != &widget))
            continue;
        const QRect caption = label->geometry();
        const bool above = caption.bottom() < field.top() && caption.left() < field.right()
                           && caption.right() > field.left();
        const bool before = caption.right() < field.left() && caption.top() < field.bottom()
                            && caption.bottom() > field.top();
        const int gap = above ? field.top() - caption.bottom() : before ? field.left() - caption.right() : kNear + 1;
        if (gap <= kNear && gap < bestGap) {
            best = label;
            bestGap = gap;
        }
    }
    return best;
}

// The tab of the page the widget is, or lies on; "" when there is none.
QString tabOf(const QWidget &widget)
{
    for (const QWidget *page : {&widget, static_cast<const QWidget *>(widget.parentWidget())}) {
        const QWidget *pages = page ? page->parentWidget() : nullptr;
        const auto *tabs = pages ? qobject_cast<const QTabWidget *>(pages->parentWidget()) : nullptr;
        if (const int index = tabs ? tabs->indexOf(const_cast<QWidget *>(page)) : -1; index >= 0)
            return withoutMnemonic(tabs->tabText(index));
    }
    return {};
}

QString nameFor(const QWidget &widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget); button && !button->text().isEmpty())
        return {}; // a button is named by its caption
    if (const QLabel *caption = widget.parentWidget() ? captionOf(widget) : nullptr)
        return withoutMnemonic(caption->text());
    if (!widget.toolTip().isEmpty())
        return widget.toolTip();
    return tabOf(widget);
}

} // namespace

void nameControls(QWidget &window)
{
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->accessibleName().isEmpty() || !isControl(*widget))
            continue;
        const QString name = nameFor(*widget);
        if (!name.isEmpty())
            widget->setAccessibleName(name);
    }
}

} // namespace ui
