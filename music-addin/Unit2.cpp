/*
 * Keeps the selection list in a dialog. Each row holds one full path, and entries() returns the
 * rows top to bottom, which becomes the build order. TForm1 adds and removes rows through append
 * and removeAll as files are ticked, and the user can delete a row here before pressing OK.
 */
#include "Unit2.h"

#include "Seam.h"

#include <QListWidget>
#include <QPushButton>

TListForm1::TListForm1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ListBox1(new QListWidget(this))
    , Button1(new QPushButton(QStringLiteral("削除"), this))
    , Button2(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("ListForm1"));
    setWindowTitle(QStringLiteral("選択リスト"));
    setFixedSize(393, 283);
    ListBox1->setGeometry(0, 0, 393, 241);
    Button1->setGeometry(224, 250, 75, 25);
    Button2->setGeometry(308, 250, 75, 25);
    Button2->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, ui::handler(this, &TListForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, ui::handler(this, &TListForm1::Button2Click));
}

QStringList TListForm1::entries() const
{
    QStringList result;
    for (int i = 0; i < ListBox1->count(); ++i)
        result << ListBox1->item(i)->text();
    return result;
}

void TListForm1::append(const QString &path)
{
    ListBox1->addItem(path);
}

void TListForm1::removeAll(const QString &path)
{
    // Walks backwards so that takeItem, which shifts the later rows, never makes it skip one;
    // every row equal to path is removed.
    for (int i = ListBox1->count() - 1; i >= 0; --i)
        if (ListBox1->item(i)->text() == path)
            delete ListBox1->takeItem(i);
}

void TListForm1::Button1Click()
{
    // Deletes only when the current row is also selected, so a row that is current but not
    // selected stays.
    if (QListWidgetItem *selected = ListBox1->currentItem(); selected && selected->isSelected())
        delete selected;
}

void TListForm1::Button2Click()
{
    accept();
}
