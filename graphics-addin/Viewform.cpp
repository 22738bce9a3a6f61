/*
 * Shows a picture in a dialog whose only child is a frameless scroll area holding a label that
 * carries the picture as a pixmap. showPicture gives the label the picture's size, flattens any
 * transparency over a checker pattern, fits the window to the screen and shows it modally through
 * the seam. showEvent fits again, because the real window frame is known only after the window is
 * up. clientSizeFor is pure arithmetic, which is what fitScreen relies on.
 */
#include "Viewform.h"

#include "Seam.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>
#include <QVBoxLayout>

TViewForm1::TViewForm1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ScrollBox1(new QScrollArea(this))
    , Image1(new QLabel)
{
    setObjectName(QStringLiteral("ViewForm1"));
    setWindowTitle(QStringLiteral("Image"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBox1->setWidget(Image1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);
}

// The available area minus the frame is the most the client may take. Example: a 20x500 picture,
// 1920x1040 available and margins (8,30,8,8) give 1904x1002 of room, so width 24 then forced to
// 32, and height 504.
QSize TViewForm1::clientSizeFor(const QSize &picture, const QSize &available, const QMargins &frame)
{
    const QSize fullScreen = available.shrunkBy(frame);
    int width = picture.width() < fullScreen.width() ? picture.width() + 4 : fullScreen.width();
    const int height = picture.height() < fullScreen.height() ? picture.height() + 4 : fullScreen.height();
    if (picture.width() <= 32)
        width = 32;
    return {width, height};
}

// Window-system margins are null until the window has been shown. In that case the style's title
// bar sits on top and the default frame width is added on every side.
QMargins TViewForm1::frameMargins() const
{
    if (const QWindow *window = windowHandle(); window && !window->frameMargins().isNull())
        return window->frameMargins();
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return {border, title + border, border, border};
}

// screen() can be null before the dialog is placed, so the primary screen stands in. Image1's size
// is the picture's size, set in showPicture. move() positions the frame, so the frame's corner
// lands on the available area's corner.
void TViewForm1::fitScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect place = screen->availableGeometry();
    setFixedSize(clientSizeFor(Image1->size(), place.size(), frameMargins()));
    move(place.topLeft());
}

void TViewForm1::showPicture(const QImage &picture)
{
    // The fixed label size is what fitScreen reads as the picture size, so it must be set before
    // fitScreen runs.
    Image1->setFixedSize(picture.size());
    Image1->setPixmap(QPixmap::fromImage(overChecker(picture)));
    fitScreen();
    ui::seam().showModal(*this);
}

void TViewForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The frame the window system gives is known once the window is up.
    fitScreen();
}

QImage overChecker(const QImage &picture)
{
    // Pictures without alpha are returned as they are.
    if (!picture.hasAlphaChannel())
        return picture;
    QImage result(picture.size(), QImage::Format_RGB32);
    QPainter painter(&result);
    constexpr int kSquare = 8;
    // The squares are 8 pixels wide and alternate by the parity of column plus row. The square at
    // x=8, y=0 has parity 1 and is grey; the one at x=0, y=0 is white. Squares at the edges are
    // clipped by the painter.
    for (int y = 0; y < result.height(); y += kSquare)
        for (int x = 0; x < result.width(); x += kSquare)
            painter.fillRect(x, y, kSquare, kSquare,
                             (x / kSquare + y / kSquare) % 2 ? QColor(204, 204, 204) : QColor(255, 255, 255));
    painter.drawImage(0, 0, picture);
    return result;
}
