#pragma once

#include <QApplication>

// The application object of all three programs. Its event dispatch is the
// catch point for anything a handler lets escape.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv, const QString &name);
    bool notify(QObject *receiver, QEvent *event) override;
};
