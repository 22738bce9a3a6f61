#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// The selection list dialog: the files to put into the archives, one full
// path per row in the order they were checked.
class TListForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TListForm1(QWidget *parent = nullptr);

    QStringList entries() const;
    void append(const QString &path);
    void removeAll(const QString &path);

    void Button1Click(); // delete the selected row
    void Button2Click(); // OK

    QListWidget *ListBox1;
    QPushButton *Button1;
    QPushButton *Button2;
};
