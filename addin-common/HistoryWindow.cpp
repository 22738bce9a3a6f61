/*
 * Fills a resizable dialog with one unwrapped plain-text area. showHistoryOf loads the add-in's
 * history into it and shows the dialog through ui::seam, or returns without showing anything when
 * read gives nullopt.
 */
#include "HistoryWindow.h"

#include "HistoryFile.h"
#include "Seam.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

HistoryWindow::HistoryWindow(const QSize &initialSize, QWidget *parent)
    : QDialog(parent)
    , Memo1(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("History"));
    setSizeGripEnabled(true);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Without wrapping, each history entry stays on one row.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(initialSize);
}

void HistoryWindow::showHistoryOf(const QString &appDir)
{
    const std::optional<QString> text = history::read(appDir);
    if (!text)
        return;
    Memo1->setPlainText(*text);
    ui::seam().showModal(*this);
}
