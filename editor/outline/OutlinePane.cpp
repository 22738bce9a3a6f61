/*
 * Shows a project's pages as top-level rows, each row holding the page's definitions as children.
 * Every row keeps its file, line and column in item roles, which placeOf() reads back for
 * placeChosen on a click or Enter. showPages() rebuilds the whole tree and keeps open those pages
 * that were open before, matched by path. m_shown holds a copy of each summary at the same index
 * as m_pageItems, so that showPage() refills one page only when its summary has changed.
 * selectPlace() finds the row for a place, matching the path as given or as its canonical file.
 */
#include "OutlinePane.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QStyle>

namespace {

// The place is stored on the name column only; the note row has none, so placeOf() ignores it.
enum Role { PathRole = Qt::UserRole, LineRole, ColumnRole };
enum Column { NameColumn, LineColumn };

// The reasons listed in a page's tool tip; the count says how many there are.
constexpr int kReasonsShown = 20;

QString kindSign(project::Definition::Kind kind)
{
    return kind == project::Definition::Kind::Function ? QStringLiteral("**") : QStringLiteral("*");
}

// Example: title "A" with 2 errors and no warnings gives "A  (エラー 2)"; with neither, the title
// alone.
QString pageText(const project::PageSummary &page)
{
    QString text = page.title;
    const int errors = page.count(TextMark::Kind::Error);
    const int warnings = page.count(TextMark::Kind::Warning);
    QStringList counts;
    if (errors)
        counts << QStringLiteral("エラー %1").arg(errors);
    if (warnings)
        counts << QStringLiteral("警告 %1").arg(warnings);
    if (!counts.isEmpty())
        text += QStringLiteral("  (%1)").arg(counts.join(QStringLiteral(", ")));
    return text;
}

// Example: with 23 marks, the tip lists the path, any problem, the first 20 marks and then "ほか 3
// 件".
QString pageToolTip(const project::PageSummary &page)
{
    QStringList lines{page.path};
    if (!page.problem.isEmpty())
        lines << page.problem;
    for (int index = 0; index < page.marks.size() && index < kReasonsShown; ++index) {
        const TextMark &mark = page.marks[index];
        lines << QStringLiteral("%1行: %2%3")
                     .arg(mark.line)
                     .arg(mark.kind == TextMark::Kind::Error ? QStringLiteral("エラー: ") : QStringLiteral("警告: "),
                          mark.reason);
    }
    if (page.marks.size() > kReasonsShown)
        lines << QStringLiteral("ほか %1 件").arg(page.marks.size() - kReasonsShown);
    return lines.join(u'\n');
}

void setPlace(QTreeWidgetItem *item, const QString &path, int line, int column)
{
    item->setData(NameColumn, PathRole, path);
    item->setData(NameColumn, LineRole, line);
    item->setData(NameColumn, ColumnRole, column);
}

} // namespace

OutlinePane::OutlinePane(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("OutlinePane"));
    setAccessibleName(QStringLiteral("アウトライン"));
    setColumnCount(2);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(LineColumn, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { choose(item); });
}

void OutlinePane::showPages(const QList<project::PageSummary> &pages, const QString &note)
{
    // Expanded pages are remembered by path before clear() deletes their items.
    QSet<QString> open;
    for (QTreeWidgetItem *item : m_pageItems)
        if (item->isExpanded())
            open.insert(item->data(NameColumn, PathRole).toString());
    clear();
    m_pageItems.clear();
    m_shown.clear();
    if (!note.isEmpty()) {
        auto *noteItem = new QTreeWidgetItem(this, {note});
        // Enabled but not selectable, and it carries no place, so choosing it does nothing.
        noteItem->setFlags(Qt::ItemIsEnabled);
        noteItem->setToolTip(NameColumn, note);
    }
    for (const project::PageSummary &page : pages) {
        auto *item = new QTreeWidgetItem(this);
        m_pageItems.append(item);
        // An empty placeholder keeps m_shown the same length as m_pageItems; fillPage() then
        // writes the real summary at the item's index.
        m_shown.append(project::PageSummary{});
        fillPage(item, page);
        // A single document is open at once; a project's pages as they were.
        item->setExpanded(pages.size() == 1 || open.contains(page.path));
    }
}

// An index out of range gives a null item from value(), and nothing happens.
void OutlinePane::showPage(int index, const project::PageSummary &page)
{
    // Most edits change no definition: the rows stay as they are.
    if (QTreeWidgetItem *item = m_pageItems.value(index); item && m_shown[index] != page)
        fillPage(item, page);
}

void OutlinePane::fillPage(QTreeWidgetItem *item, const project::PageSummary &page)
{
    // The item must already be in m_pageItems, since its index there selects the slot of m_shown.
    m_shown[m_pageItems.indexOf(item)] = page;
    qDeleteAll(item->takeChildren());
    item->setText(NameColumn, pageText(page));
    item->setText(LineColumn, page.number > 0 ? QString::number(page.number) : QString());
    item->setToolTip(NameColumn, pageToolTip(page));
    // A page problem sets the error icon even when the page has no error marks.
    const bool errors = page.count(TextMark::Kind::Error) > 0 || !page.problem.isEmpty();
    const bool warnings = page.count(TextMark::Kind::Warning) > 0;
    item->setIcon(NameColumn, errors     ? style()->standardIcon(QStyle::SP_MessageBoxCritical)
                              : warnings ? style()->standardIcon(QStyle::SP_MessageBoxWarning)
                                         : QIcon());
    // The page row itself leads to the file's first line and column.
    setPlace(item, page.path, 1, 1);
    QList<QTreeWidgetItem *> children;
    children.reserve(page.definitions.size());
    for (const project::Definition &definition : page.definitions) {
        auto *child = new QTreeWidgetItem({kindSign(definition.kind) + definition.name, QString::number(definition.line)});
        child->setTextAlignment(LineColumn, Qt::AlignRight | Qt::AlignVCenter);
        child->setToolTip(NameColumn, child->text(NameColumn));
        setPlace(child, page.path, definition.line, definition.column);
        children.append(child);
    }
    item->addChildren(children);
}

std::optional<project::Place> OutlinePane::placeOf(const QTreeWidgetItem *item)
{
    if (!item || !item->data(NameColumn, PathRole).isValid())
        return std::nullopt;
    return project::Place{item->data(NameColumn, PathRole).toString(), item->data(NameColumn, LineRole).toInt(),
                          item->data(NameColumn, ColumnRole).toInt()};
}

void OutlinePane::selectPlace(const project::Place &place)
{
    // canonicalFilePath is empty for a file that does not exist; then only a page whose path is
    // exactly the same matches.
    const QString wanted = QFileInfo(place.path).canonicalFilePath();
    for (QTreeWidgetItem *page : std::as_const(m_pageItems)) {
        const QString path = page->data(NameColumn, PathRole).toString();
        if (path != place.path && (wanted.isEmpty() || QFileInfo(path).canonicalFilePath() != wanted))
            continue;
        QTreeWidgetItem *row = page;
        // When several children share the line, the last one wins; when none matches, the page row
        // is selected and left as expanded as it was.
        for (int index = 0; index < page->childCount(); ++index)
            if (page->child(index)->data(NameColumn, LineRole).toInt() == place.line)
                row = page->child(index);
        if (row != page)
            page->setExpanded(true);
        setCurrentItem(row);
        scrollToItem(row);
        return;
    }
}

void OutlinePane::choose(QTreeWidgetItem *item)
{
    if (const std::optional<project::Place> place = placeOf(item))
        emit placeChosen(*place);
}

void OutlinePane::keyPressEvent(QKeyEvent *event)
{
    // Enter chooses the current row the same way a click does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
