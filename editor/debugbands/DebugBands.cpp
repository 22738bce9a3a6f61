/*
 * Fills three widgets for a debugger stop. VariablesPane puts each scope's variables under a
 * caption row. It marks values that differ from the previous show, matched by a key of scope
 * reference and name, and reports edits of the value column. CallStackPane maps list rows back to
 * frames. WatchPane keeps one top-level row per expression and removes the current row on Delete.
 */
#include "DebugBands.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The engine's names of its scopes, in the author's words.
QString scopeCaption(const QString &engineName)
{
    // Names other than these two pass through unchanged.
    if (engineName == QLatin1String("All Variables"))
        return QStringLiteral("変数");
    if (engineName == QLatin1String("Strings"))
        return QStringLiteral("文字列");
    return engineName;
}

// For example, reference 3 and name "x" give "3\tx", so the same name in two scopes keeps two
// entries.
QString keyOf(int scopeReference, const QString &name)
{
    return QString::number(scopeReference) + QLatin1Char('\t') + name;
}

// These roles on column 0 carry the scope reference and the variable's name, so an edit is
// reported by data rather than by shown text.
constexpr int kReferenceRole = Qt::UserRole;
// A scope with more variables than this starts collapsed.
constexpr int kExpandedRows = 500;
constexpr int kNameRole = Qt::UserRole + 1;

QTreeWidget *twoColumnTree(QWidget *parent, const QString &first)
{
    auto *tree = new QTreeWidget(parent);
    tree->setHeaderLabels({first, QStringLiteral("値")});
    tree->setRootIsDecorated(true);
    tree->setUniformRowHeights(true);
    tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree->header()->resizeSection(0, 100);
    return tree;
}

QVBoxLayout *flatLayout(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return layout;
}

} // namespace

VariablesPane::VariablesPane(QWidget *parent)
    : QWidget(parent)
    , m_tree(twoColumnTree(this, QStringLiteral("名前")))
{
    setObjectName(QStringLiteral("VariablesPane"));
    flatLayout(this)->addWidget(m_tree);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // m_filling mutes the signal while this code writes rows itself. Caption rows have no parent
    // and are not variables, and only column 1 holds a value.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_filling || column != 1 || !item->parent())
            return;
        emit valueEdited(item->data(0, kReferenceRole).toInt(), item->data(0, kNameRole).toString(), item->text(1));
    });
}

void VariablesPane::show(const QList<debugging::Scope> &scopes)
{
    m_filling = true;
    // The last shown values become the ones compared against, and m_current starts empty. A
    // variable the previous show lacked is never marked.
    m_previous = std::exchange(m_current, {});
    m_tree->clear();
    for (const debugging::Scope &scope : scopes) {
        auto *top = new QTreeWidgetItem(m_tree, {scopeCaption(scope.name)});
        top->setFirstColumnSpanned(true);
        for (const debugging::Variable &variable : scope.variables) {
            auto *item = new QTreeWidgetItem(top, {variable.name, variable.value});
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setData(0, kReferenceRole, scope.reference);
            item->setData(0, kNameRole, variable.name);
            const QString key = keyOf(scope.reference, variable.name);
            m_current.insert(key, variable.value);
            const auto before = m_previous.constFind(key);
            // A value is marked only when its key existed before with another value; "5" then "6"
            // turns bold and red.
            if (before != m_previous.cend() && *before != variable.value) {
                QFont bold = item->font(1);
                bold.setBold(true);
                item->setFont(1, bold);
                item->setForeground(1, QColor(0xD0, 0x20, 0x20));
            }
        }
        // The engine's thousands of string slots wait for a click.
        top->setExpanded(scope.variables.size() <= kExpandedRows);
    }
    // This re-enables the tree after setRunning disabled it.
    m_tree->setEnabled(true);
    m_filling = false;
}

bool VariablesPane::isChanged(const QString &name) const
{
    // findItems matches column 0 text exactly at any depth, and only the first match counts. With
    // one name in two scopes, the earlier scope decides.
    const auto found = m_tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return !found.isEmpty() && found.first()->font(1).bold();
}

void VariablesPane::setRunning()
{
    m_tree->setEnabled(false);
}

// With both maps empty, the next show marks nothing as changed.
void VariablesPane::clear()
{
    m_tree->clear();
    m_previous.clear();
    m_current.clear();
}

// Every matching row is rewritten under m_filling, so no valueEdited echoes back. Recording the
// value in m_current makes the next show compare against it.
void VariablesPane::setValue(int scopeReference, const QString &name, const QString &value)
{
    m_filling = true;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem *item = top->child(j);
            if (item->data(0, kReferenceRole).toInt() == scopeReference && item->data(0, kNameRole).toString() == name)
                item->setText(1, value);
        }
    }
    m_current.insert(keyOf(scopeReference, name), value);
    m_filling = false;
}

CallStackPane::CallStackPane(QWidget *parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("CallStackPane"));
    flatLayout(this)->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A clicked row outside the stored frames emits nothing.
        const int row = m_list->row(item);
        if (row >= 0 && row < m_frames.size())
            emit frameChosen(m_frames[row]);
    });
}

void CallStackPane::show(const QList<debugging::Frame> &frames)
{
    // Rows are added in the same order as m_frames, so a row index is a frame index.
    m_frames = frames;
    m_list->clear();
    for (const debugging::Frame &frame : frames) {
        const QString function = frame.function.isEmpty() ? QStringLiteral("(関数の外)") : frame.function;
        m_list->addItem(QStringLiteral("%1    %2 %3行").arg(function, frame.source).arg(frame.line));
    }
    // The innermost frame is selected, or no row when the list is empty.
    m_list->setCurrentRow(frames.isEmpty() ? -1 : 0);
}

void CallStackPane::clear()
{
    show({});
}

WatchPane::WatchPane(QWidget *parent)
    : QWidget(parent)
    , m_entry(new QLineEdit(this))
    , m_tree(twoColumnTree(this, QStringLiteral("式")))
{
    setObjectName(QStringLiteral("WatchPane"));
    m_entry->setPlaceholderText(QStringLiteral("式を入力して Enter (例: 所持金 + 1)"));
    m_tree->setRootIsDecorated(false);
    QVBoxLayout *layout = flatLayout(this);
    layout->addWidget(m_entry);
    layout->addWidget(m_tree);
    // The filter catches Delete on the tree, see eventFilter.
    m_tree->installEventFilter(this);
    connect(m_entry, &QLineEdit::returnPressed, this, [this] {
        // Blank input is ignored and leaves the entry as it is. Duplicates are not checked, so one
        // expression can have several rows.
        const QString expression = m_entry->text().trimmed();
        if (expression.isEmpty())
            return;
        m_entry->clear();
        addExpression(expression);
    });
}

QStringList WatchPane::expressions() const
{
    QStringList list;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        list << m_tree->topLevelItem(i)->text(0);
    return list;
}

void WatchPane::addExpression(const QString &expression)
{
    new QTreeWidgetItem(m_tree, {expression, QString()});
    emit expressionAdded(expression);
}

void WatchPane::setValue(const QString &expression, const QString &value)
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->text(0) == expression)
            m_tree->topLevelItem(i)->setText(1, value);
}

void WatchPane::setRunning()
{
    // Values are blanked but the expressions stay, ready for the next stop.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        m_tree->topLevelItem(i)->setText(1, QString());
}

bool WatchPane::eventFilter(QObject *watched, QEvent *event)
{
    // Deleting the current item removes its row; with no current item this deletes a null pointer,
    // which does nothing. The key is consumed either way.
    if (watched == m_tree && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        delete m_tree->currentItem();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
