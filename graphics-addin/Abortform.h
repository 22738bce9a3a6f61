#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

// PIXA's About box: its icon and two embossed lines of text.
class TAbortForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TAbortForm1(QWidget *parent = nullptr);

    QLabel *Image1;  // 32 x 32
    QLabel *Label1;  // "System3x Editer VESK" and "Addin PIXA", embossed
    QPushButton *Button1;
};

QPixmap pixaIconPicture();
// The two lines, each drawn in white and again in the window-text colour one
// pixel higher.
QPixmap embossedTitlePicture(const QColor &textColour);
