#pragma once

#include <QDialog>
#include <QSize>

class QPlainTextEdit;

// The history window of an add-in: "History.txt" in a text area that fills
// the window. What is typed there is never saved.
class HistoryWindow : public QDialog
{
    Q_OBJECT
public:
    HistoryWindow(const QSize &initialSize, QWidget *parent = nullptr);

    // Loads the add-in's history and shows the window modally; does nothing
    // when there is no history yet.
    void showHistoryOf(const QString &appDir);

    QPlainTextEdit *Memo1;
};
