/*
 * Shows reference results as plain text items and keeps each row's place in m_places at the same
 * index. A click (through the item's row) or Enter (through the current row) leads through
 * placeOfRow to placeChosen. showRows replaces both lists together, so they stay the same length.
 */
#include "ReferencesPane.h"

#include "FixedPitchFont.h"

#include <QKeyEvent>

ReferencesPane::ReferencesPane(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("ReferencesPane"));
    setAccessibleName(QStringLiteral("参照"));
    setUniformItemSizes(true);
    // Listed lines are read in the columns they were written in.
    setFont(fixedPitchFont(12));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(row(item)); });
}

void ReferencesPane::showRows(const QList<Row> &rows)
{
    clear();
    m_places.clear();
    for (const Row &entry : rows) {
        addItem(QStringLiteral("%1(%2): %3").arg(entry.pageTitle).arg(entry.place.line).arg(entry.lineText.trimmed()));
        m_places.append(entry.place);
    }
    // The first row is made current so that Enter works at once.
    if (count() > 0)
        setCurrentRow(0);
}

std::optional<project::Place> ReferencesPane::placeOfRow(int row) const
{
    if (row < 0 || row >= m_places.size())
        return std::nullopt;
    return m_places[row];
}

void ReferencesPane::choose(int row)
{
    if (const std::optional<project::Place> place = placeOfRow(row))
        emit placeChosen(*place);
}

void ReferencesPane::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}
