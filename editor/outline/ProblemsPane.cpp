/*
 * Lists every finding as a flat, read-only table whose rows come from the private model Rows. Rows
 * holds the findings in groups keyed by an integer, in key order. Each group keeps its errors
 * apart from its warnings, and recount turns them into running totals, so a row number finds its
 * finding by binary search rather than through a stored list of rows. showGroup swaps one group
 * and, when anything changed, makes the finding that was current current again. Clicks and Enter
 * both go through choose, which emits placeChosen with the finding's place.
 */
#include "ProblemsPane.h"

#include "FixedPitchFont.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The order of these values sets the model's columns and must match the titles in headerData;
// ColumnCount stays last so that it counts the others.
enum Column { KindColumn, PageColumn, LineColumn, MessageColumn, ColumnCount };

QString kindText(project::Finding::Severity severity)
{
    return severity == project::Finding::Severity::Error ? QStringLiteral("エラー") : QStringLiteral("警告");
}

} // namespace

// The findings as the view's rows: every group's errors, then every group's
// warnings. The view asks only for the rows it shows.
class ProblemsPane::Rows : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Errors and warnings are kept apart so that every group's errors can be listed before any
    // group's warnings without sorting.
    struct Group
    {
        project::Findings errors, warnings;
    };

    void clearGroups()
    {
        beginResetModel();
        m_groups.clear();
        recount();
        endResetModel();
    }

    // False when the group holds these findings already.
    bool replace(int key, const project::Findings &findings)
    {
        // Splitting keeps each severity in its incoming order, so the test below compares each
        // severity's sequence: a group whose only change is how its errors and warnings interleave
        // counts as unchanged.
        Group group;
        for (const project::Finding &finding : findings)
            (finding.severity == project::Finding::Severity::Error ? group.errors : group.warnings).append(finding);
        // An unchanged group returns before the model reset, so the view keeps its current row and
        // its scroll position.
        const auto found = m_groups.find(key);
        if (found != m_groups.end() && found->second.errors == group.errors
            && found->second.warnings == group.warnings)
            return false;
        beginResetModel();
        // An empty list removes the key instead of storing an empty group; an empty list for a key
        // that is not there still resets and returns true.
        if (findings.isEmpty())
            m_groups.erase(key);
        else
            m_groups[key] = std::move(group);
        recount();
        endResetModel();
        return true;
    }

    // The last running total is the sum over all groups; with no groups the count is 0.
    int errors() const { return m_errors.empty() ? 0 : m_errors.back(); }
    int warnings() const { return m_warnings.empty() ? 0 : m_warnings.back(); }

    // Requires 0 <= row < rowCount(). Example: group A has 2 errors and 1 warning, group B has 3
    // errors and none, so m_errors is {2,5} and m_warnings is {1,1}. Row 3 is an error,
    // upper_bound finds index 1 (B), start is 2, and the result is B's error 1. Row 5 is the first
    // warning, within is 0, upper_bound finds index 0, and the result is A's warning 0. A group
    // with none of a severity repeats the previous total, so upper_bound passes over it.
    const project::Finding &at(int row) const
    {
        const bool error = row < errors();
        const std::vector<int> &ends = error ? m_errors : m_warnings;
        const int within = error ? row : row - errors();
        // The first group whose rows end after this one.
        const auto end = std::upper_bound(ends.begin(), ends.end(), within);
        const std::size_t index = std::size_t(end - ends.begin());
        const Group &group = *m_order[index];
        const int start = index == 0 ? 0 : ends[index - 1];
        return (error ? group.errors : group.warnings)[within - start];
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: only the invisible root has rows.
        return parent.isValid() ? 0 : errors() + warnings();
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Each role reads the finding once; any role or column not handled below falls through to
        // an empty QVariant.
        const project::Finding &finding = at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case KindColumn: return kindText(finding.severity);
            case PageColumn: return finding.page;
            case LineColumn: return finding.place.line;
            case MessageColumn: return finding.message;
            }
            break;
        case Qt::ToolTipRole:
            // The message column's tip repeats the message; every other column's tip gives the
            // file's path, which no column shows.
            return index.column() == MessageColumn ? finding.message : finding.place.path;
        case Qt::DecorationRole:
            if (index.column() == KindColumn)
                return QApplication::style()->standardIcon(finding.severity == project::Finding::Severity::Error
                                                               ? QStyle::SP_MessageBoxCritical
                                                               : QStyle::SP_MessageBoxWarning);
            break;
        case Qt::TextAlignmentRole:
            if (index.column() == LineColumn)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            break;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const titles[] = {"種類", "ページ", "行", "内容"};
        // Only the horizontal header's text is given, indexed by the Column values.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromUtf8(titles[section]);
        return {};
    }

private:
    // Where each group's errors and warnings end among all of them.
    void recount()
    {
        m_order.clear();
        m_errors.clear();
        m_warnings.clear();
        int errors = 0, warnings = 0;
        for (const auto &[key, group] : m_groups) {
            m_order.push_back(&group);
            m_errors.push_back(errors += int(group.errors.size()));
            m_warnings.push_back(warnings += int(group.warnings.size()));
        }
    }

    std::map<int, Group> m_groups;
    std::vector<const Group *> m_order;
    std::vector<int> m_errors, m_warnings;
};

// The model has the pane as its QObject parent, so it is deleted with the pane.
ProblemsPane::ProblemsPane(QWidget *parent)
    : QTreeView(parent)
    , m_rows(new Rows(this))
{
    setObjectName(QStringLiteral("ProblemsPane"));
    setAccessibleName(QStringLiteral("問題一覧"));
    setModel(m_rows);
    setRootIsDecorated(false);
    // Uniform heights let the view place rows without measuring each one, which matters with tens
    // of thousands of rows.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFont(fixedPitchFont(12));
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(KindColumn, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(LineColumn, QHeaderView::ResizeToContents);
    header()->resizeSection(PageColumn, 140);
    // Only clicks are connected here; Enter reaches choose through keyPressEvent.
    connect(this, &QTreeView::clicked, this, &ProblemsPane::choose);
}

void ProblemsPane::clear()
{
    m_rows->clearGroups();
}

void ProblemsPane::showGroup(int key, const project::Findings &findings)
{
    // Read before replace, because the model reset leaves the view with no current index; the
    // finding is then found again by value.
    const std::optional<project::Finding> current = currentFinding();
    // Most keys typed change no finding: the rows and their place stay.
    if (m_rows->replace(key, findings) && current)
        selectFinding(*current);
}

int ProblemsPane::errorCount() const
{
    return m_rows->errors();
}

int ProblemsPane::warningCount() const
{
    return m_rows->warnings();
}

project::Finding ProblemsPane::findingAt(int row) const
{
    return m_rows->at(row);
}

void ProblemsPane::selectFinding(const project::Finding &finding)
{
    // A linear search comparing every field with operator==. With duplicates the first equal row
    // wins. When nothing matches, the current row is left as it is.
    for (int row = 0; row < m_rows->rowCount(); ++row)
        if (m_rows->at(row) == finding) {
            const QModelIndex index = m_rows->index(row, KindColumn);
            setCurrentIndex(index);
            scrollTo(index);
            return;
        }
}

std::optional<project::Finding> ProblemsPane::currentFinding() const
{
    const QModelIndex index = currentIndex();
    // Nothing is returned when no row is current, as right after a reset.
    if (!index.isValid() || index.row() >= m_rows->rowCount())
        return std::nullopt;
    return m_rows->at(index.row());
}

void ProblemsPane::choose(const QModelIndex &index)
{
    // Enter can arrive when no row is current, so the index is checked first.
    if (index.isValid() && index.row() < m_rows->rowCount())
        emit placeChosen(m_rows->at(index.row()).place);
}

void ProblemsPane::keyPressEvent(QKeyEvent *event)
{
    // Enter is accepted and not passed on to QTreeView, so the chosen place is its only effect.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
