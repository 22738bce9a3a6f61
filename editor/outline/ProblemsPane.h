#pragma once

#include "Finding.h"

#include <QTreeView>

#include <optional>

// The problems band: every finding of the project's pages and of the last
// build, errors first, a row each with its kind, page, line and message. A
// click, or Enter, on a row hands its place to placeChosen.
//
// Findings come in groups, each in its own order (a page's checks, the
// build's messages), listed in the order of their keys; a change in one group
// replaces that group alone, so that a project with tens of thousands of
// findings keeps up with typing.
class ProblemsPane : public QTreeView
{
    Q_OBJECT
public:
    explicit ProblemsPane(QWidget *parent = nullptr);

    // Replaces every group.
    void clear();
    // Replaces a group's findings; the row that was current stays so while
    // its finding is still there.
    void showGroup(int key, const project::Findings &findings);

    int errorCount() const;
    int warningCount() const;
    // The finding a row shows, from 0 in the order of the rows.
    project::Finding findingAt(int row) const;
    // Makes the row of this finding current and shows it.
    void selectFinding(const project::Finding &finding);
    std::optional<project::Finding> currentFinding() const;

signals:
    void placeChosen(const project::Place &place);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Rows;
    void choose(const QModelIndex &index);
    Rows *m_rows;
};
