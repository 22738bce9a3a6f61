#pragma once

#include "PageSummary.h"

#include <QListWidget>

#include <optional>

// The result list of a search for references, at the bottom like the kit
// output band: one row for each use, "page(line): the line's text"; a click
// or Enter hands its place to placeChosen.
class ReferencesPane : public QListWidget
{
    Q_OBJECT
public:
    struct Row
    {
        project::Place place;
        QString pageTitle;
        QString lineText;
    };

    explicit ReferencesPane(QWidget *parent = nullptr);

    void showRows(const QList<Row> &rows);
    std::optional<project::Place> placeOfRow(int row) const;

signals:
    void placeChosen(const project::Place &place);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(int row);
    QList<project::Place> m_places;
};
