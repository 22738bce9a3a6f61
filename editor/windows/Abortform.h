#pragma once

#include <QDialog>

class QIcon;
class QLabel;
class QPainter;
class QPushButton;

// The About box: version, who makes the editor and where to find them.
class TAbortForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TAbortForm1(QWidget *parent = nullptr);

    // The project's web address, fixed by the build.
    static QString webAddress();

    // Opens the web address in the desktop's default browser.
    void Label3Click();

    QLabel *Image1 = nullptr;   // icon, 32 by 32
    QLabel *Image2 = nullptr;   // logo, 201 by 32
    QLabel *Label1 = nullptr;   // version
    QLabel *Label2 = nullptr;   // the makers, first line
    QLabel *Label4 = nullptr;   // the makers, second line
    QLabel *Label3 = nullptr;   // the web address, drawn as a link
    QPushButton *Button1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// The pictures of the About box, drawn rather than shipped as files.
// The icon, drawn on a grid of 32 by 32 (the desktop's scalable icon).
void paintAboutIcon(QPainter &painter);
// The icon, size by size pixels (the box shows it at 32).
QPixmap aboutIconPicture(int size = 32);
// The icon at the sizes window managers and task bars ask for.
QIcon aboutIcon();
QPixmap aboutLogoPicture();
