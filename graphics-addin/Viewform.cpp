#include "Viewform.h"

#include "Seam.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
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

QSize TViewForm1::clientSizeFor(const QSize &picture, const QSize &fullScreen)
{
    int width = picture.width() < fullScreen.width() ? picture.width() + 4 : fullScreen.width();
    const int height = picture.height() < fullScreen.height() ? picture.height() + 4 : fullScreen.height();
    if (picture.width() <= 32)
        width = 32;
    return {width, height};
}

void TViewForm1::showPicture(const QImage &picture)
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect place = screen->availableGeometry();
    move(place.topLeft());
    setFixedSize(clientSizeFor(picture.size(), place.size()));
    Image1->setFixedSize(picture.size());
    Image1->setPixmap(QPixmap::fromImage(overChecker(picture)));
    ui::seam().showModal(*this);
}

QImage overChecker(const QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return picture;
    QImage result(picture.size(), QImage::Format_RGB32);
    QPainter painter(&result);
    constexpr int kSquare = 8;
    for (int y = 0; y < result.height(); y += kSquare)
        for (int x = 0; x < result.width(); x += kSquare)
            painter.fillRect(x, y, kSquare, kSquare,
                             (x / kSquare + y / kSquare) % 2 ? QColor(204, 204, 204) : QColor(255, 255, 255));
    painter.drawImage(0, 0, picture);
    return result;
}
