#include "ProblemsPane.h"

#include "FixedPitchFont.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

namespace {

enum Column { KindColumn, PageColumn, LineColumn, MessageColumn, ColumnCount };

QString kindText(project::Finding::Severity severity)
{
    return severity == project::Finding::Severity::Error ? QStringLiteral("エラー") : QStringLiteral("警告");
}

} // namespace

// The findings as the view's rows; the view asks only for the rows it shows,
// so that a project with thousands of findings fills the band at once.
class ProblemsPane::Rows : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    project::Findings findings;

    void replace(const project::Findings &with)
    {
        beginResetModel();
        findings = with;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(findings.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const project::Finding &finding = findings[index.row()];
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
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromUtf8(titles[section]);
        return {};
    }
};

ProblemsPane::ProblemsPane(QWidget *parent)
    : QTreeView(parent)
    , m_rows(new Rows(this))
{
    setObjectName(QStringLiteral("ProblemsPane"));
    setAccessibleName(QStringLiteral("問題一覧"));
    setModel(m_rows);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFont(fixedPitchFont(12));
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(KindColumn, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(LineColumn, QHeaderView::ResizeToContents);
    header()->resizeSection(PageColumn, 140);
    connect(this, &QTreeView::clicked, this, &ProblemsPane::choose);
}

void ProblemsPane::showFindings(const project::Findings &findings)
{
    // Most keys typed change no finding: the rows and their place stay.
    if (findings == m_rows->findings)
        return;
    const std::optional<project::Finding> current = currentFinding();
    m_rows->replace(findings);
    if (current)
        if (const qsizetype row = findings.indexOf(*current); row >= 0)
            setCurrentIndex(m_rows->index(int(row), KindColumn));
}

const project::Findings &ProblemsPane::findings() const
{
    return m_rows->findings;
}

void ProblemsPane::selectFinding(const project::Finding &finding)
{
    if (const qsizetype row = m_rows->findings.indexOf(finding); row >= 0) {
        const QModelIndex index = m_rows->index(int(row), KindColumn);
        setCurrentIndex(index);
        scrollTo(index);
    }
}

std::optional<project::Finding> ProblemsPane::currentFinding() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || index.row() >= m_rows->findings.size())
        return std::nullopt;
    return m_rows->findings[index.row()];
}

void ProblemsPane::choose(const QModelIndex &index)
{
    if (index.isValid() && index.row() < m_rows->findings.size())
        emit placeChosen(m_rows->findings[index.row()].place);
}

void ProblemsPane::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
