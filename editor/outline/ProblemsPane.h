#pragma once

#include "Finding.h"

#include <QTreeView>

#include <optional>

// The problems band: every finding of the project's pages and of the last
// build, errors first, a row each with its kind, page, line and message. A
// click, or Enter, on a row hands its place to placeChosen.
class ProblemsPane : public QTreeView
{
    Q_OBJECT
public:
    explicit ProblemsPane(QWidget *parent = nullptr);

    // Replaces the rows; the row that was current stays so while its finding
    // is still there.
    void showFindings(const project::Findings &findings);
    const project::Findings &findings() const;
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
