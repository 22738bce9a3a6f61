/*
 * Builds PIXA's About dialog from pictures painted in code, not loaded from files: a 32 x 32 icon
 * and a title of two embossed lines. The constructor places the icon, title and OK button at fixed
 * spots in a fixed-size box and centres it on the primary screen.
 */
#include "Abortform.h"

#include "DrawnPicture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace {

// The title picture is kWidth - 60 = 200 pixels wide; placed at x 56, it ends at 256, inside the
// 260-pixel dialog.
constexpr int kWidth = 260;
constexpr int kHeight = 130;

// Each title line's font pixel size and its baseline y within the 56-pixel-high title picture; 20
// and 48 keep both lines inside it.
struct Line
{
    const char *text;
    int pixelSize;
    int baseline;
};
const Line kLines[] = {{"System3x Editer VESK", 15, 20}, {"Addin PIXA", 21, 48}};

} // namespace

QPixmap pixaIconPicture()
{
    // A 1-pixel pen on half-pixel coordinates such as 6.5 strokes exactly one row or column of
    // pixels, so the sheet outlines stay sharp.
    return ui::drawnPicture(32, 32, [](QPainter &p) {
        // A framed picture of hills under a sun, with a stack of sheets behind it.
        p.setPen(QPen(QColor(60, 60, 90), 1));
        p.setBrush(QColor(230, 230, 240));
        p.drawRect(QRectF(6.5, 2.5, 23, 20));
        p.setBrush(QColor(250, 250, 255));
        p.drawRect(QRectF(2.5, 7.5, 24, 21));
        // The shapes after this are filled without outlines; the sky rectangle sits one pixel
        // inside the front sheet's frame.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 200, 240));
        p.drawRect(QRectF(4, 9, 21, 18));
        p.setBrush(QColor(250, 200, 40));
        p.drawEllipse(QPointF(19, 14), 3, 3);
        // The path starts and ends on y 27, the sky's bottom edge, so closing it fills the hills
        // down to that edge.
        QPainterPath hills;
        hills.moveTo(4, 27);
        hills.lineTo(10, 17);
        hills.lineTo(15, 23);
        hills.lineTo(19, 19);
        hills.lineTo(25, 27);
        hills.closeSubpath();
        p.setBrush(QColor(60, 140, 70));
        p.drawPath(hills);
    });
}

QPixmap embossedTitlePicture(const QColor &textColour)
{
    return ui::drawnPicture(kWidth - 60, 56, [&](QPainter &p) {
        for (const Line &line : kLines) {
            QFont font(QStringLiteral("Arial Black"));
            font.setPixelSize(line.pixelSize);
            font.setBold(true);
            font.setItalic(true);
            p.setFont(font);
            // The later draw, one pixel higher, covers all of the white one except its lower edge,
            // which shows as a light rim under the glyphs.
            p.setPen(Qt::white);
            p.drawText(1, line.baseline, QString::fromLatin1(line.text));
            p.setPen(textColour);
            p.drawText(1, line.baseline - 1, QString::fromLatin1(line.text));
        }
    });
}

TAbortForm1::TAbortForm1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , Image1(new QLabel(this))
    , Label1(new QLabel(this))
    , Button1(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("AbortForm1"));
    setWindowTitle(QStringLiteral("information"));
    setFixedSize(kWidth, kHeight);
    Image1->setPixmap(pixaIconPicture());
    Image1->setGeometry(16, 16, 32, 32);
    // The colour is read once, from the dialog's palette at construction.
    Label1->setPixmap(embossedTitlePicture(palette().color(QPalette::WindowText)));
    Label1->setGeometry(56, 12, kWidth - 60, 56);
    // The button is centred: (260 - 75) / 2 = 92 across, and 130 - 40 = 90 down, so it ends 15
    // pixels above the bottom.
    Button1->setGeometry((kWidth - 75) / 2, kHeight - 40, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // With no primary screen, the dialog stays wherever the window system puts it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
