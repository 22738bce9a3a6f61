/*
 * Declares TSetForm1, a QDialog subclass with a parent-taking constructor.
 */
#pragma once

#include <QDialog>

class TSetForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TSetForm1(QWidget *parent = nullptr);
};
