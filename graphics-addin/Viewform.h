#pragma once

#include <QDialog>
#include <QImage>
#include <QMargins>
#include <QSize>

class QLabel;
class QScrollArea;

// The preview: the picture at the top-left of a window placed at the
// screen's corner and sized to the picture, scrolling when it is larger
// than the screen's available area, which the whole window, frame and all,
// never leaves.
class TViewForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TViewForm1(QWidget *parent = nullptr);

    // Sizes the window to the picture and shows it modally.
    void showPicture(const QImage &picture);

    // The client size for a picture of this size, in a window whose frame
    // has these margins on a screen with this much room.
    static QSize clientSizeFor(const QSize &picture, const QSize &available, const QMargins &frame);

    QScrollArea *ScrollBox1;
    QLabel *Image1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The window system's frame around the window: as it was last shown, or
    // the style's title bar before the first showing.
    QMargins frameMargins() const;
    void fitScreen();
};

// A picture with transparent parts drawn over a checker pattern.
QImage overChecker(const QImage &picture);
