#include "Application.h"
#include "Seam.h"

#include <QMainWindow>

int main(int argc, char **argv)
{
    Application app(argc, argv, QStringLiteral("VESK"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VESK"));
    window.resize(543, 375);
    window.show();
    return app.exec();
}
