/*
 * Declares a QDialog subclass that adds nothing but its constructor.
 */
#pragma once

#include <QDialog>

class TAbortForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TAbortForm1(QWidget *parent = nullptr);
};
