/*
 * A QDialog subclass exposing three labels and one push button as public pointers.
 */
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box.
class TAbort1 : public QDialog
{
    Q_OBJECT
public:
    explicit TAbort1(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QPushButton *Button1;
};
