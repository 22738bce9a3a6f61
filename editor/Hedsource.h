/*
 * Declares TVeskHeaderSource1, a QDialog subclass with a parent-taking constructor.
 */
#pragma once

#include <QDialog>

class TVeskHeaderSource1 : public QDialog
{
    Q_OBJECT
public:
    explicit TVeskHeaderSource1(QWidget *parent = nullptr);
};
