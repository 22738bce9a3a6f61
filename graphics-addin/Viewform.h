#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>

class QLabel;
class QScrollArea;

// The preview: the picture at the top-left of a window placed at the
// screen's corner and sized to the picture, scrolling when it is larger.
class TViewForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TViewForm1(QWidget *parent = nullptr);

    // Sizes the window to the picture and shows it modally.
    void showPicture(const QImage &picture);

    // The client size for a picture of this size, given the client size of
    // a window that fills the screen.
    static QSize clientSizeFor(const QSize &picture, const QSize &fullScreen);

    QScrollArea *ScrollBox1;
    QLabel *Image1;
};

// A picture with transparent parts drawn over a checker pattern.
QImage overChecker(const QImage &picture);
