/*
 * Declares TVeskHeaderList1, a QDialog subclass with a parent-taking constructor.
 */
#pragma once

#include <QDialog>

class TVeskHeaderList1 : public QDialog
{
    Q_OBJECT
public:
    explicit TVeskHeaderList1(QWidget *parent = nullptr);
};
