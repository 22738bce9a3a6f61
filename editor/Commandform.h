/*
 * Declares TCommandForm1, a QDialog subclass with a parent-taking constructor.
 */
#pragma once

#include <QDialog>

class TCommandForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TCommandForm1(QWidget *parent = nullptr);
};
