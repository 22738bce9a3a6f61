#pragma once

#include "PageSummary.h"

#include <QTreeWidget>

#include <optional>

// The project's outline: its pages in the compiler header's order, under
// each its labels and function definitions with their lines, and on each
// page the count of the checks' findings (their reasons in its tool tip).
// A click, or Enter, on a row hands its place to placeChosen.
class OutlinePane : public QTreeWidget
{
    Q_OBJECT
public:
    explicit OutlinePane(QWidget *parent = nullptr);

    // Replaces everything: a line of note first when there is one (why there
    // is no project), then the pages. Pages that were open stay open.
    void showPages(const QList<project::PageSummary> &pages, const QString &note = {});
    // Replaces the rows of the page at this index among those shown.
    void showPage(int index, const project::PageSummary &page);

    int pageCount() const { return int(m_pageItems.size()); }
    QTreeWidgetItem *pageItem(int index) const { return m_pageItems.value(index); }
    // Makes the row of a place current and shows it: the definition on that
    // line of its page, or the page's own row.
    void selectPlace(const project::Place &place);
    // The place a row leads to, if any.
    static std::optional<project::Place> placeOf(const QTreeWidgetItem *item);

signals:
    void placeChosen(const project::Place &place);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillPage(QTreeWidgetItem *item, const project::PageSummary &page);
    void choose(QTreeWidgetItem *item);

    QList<QTreeWidgetItem *> m_pageItems;
    QList<project::PageSummary> m_shown;   // what each page's rows show
};
