/*
 * Draws the tool bar pictures with QPainter in code, each on a 16-unit grid, from a few shared
 * shapes: a page with a folded corner, text lines, a gear and a play triangle. drawingOf maps each
 * ToolBarPicture to its drawing function. render runs that function on a painter scaled to 1 or 2,
 * and toolBarPicture puts both sizes into one QIcon.
 */
#include "ToolBarPictures.h"

#include "DrawnPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <functional>

// Every picture is drawn on a 16 by 16 grid, with outlines on half pixels so
// that one-pixel strokes land on whole pixels at the native size.
namespace {

// Shared colours; other shades come from darker() and lighter() on these.
const QColor kOutline(64, 64, 64);
const QColor kPaper(255, 255, 255);
const QColor kFolder(240, 196, 76);
const QColor kFolderDark(176, 128, 32);
const QColor kBlue(40, 96, 184);
const QColor kLightBlue(160, 196, 240);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 48, 40);
const QColor kGray(150, 150, 150);

// Miter joins keep outline corners sharp; the default is a dark gray pen one grid unit wide.
QPen outline(const QColor &color = kOutline, qreal width = 1.0)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Draws a sheet whose top-right corner is cut off by fold. page(p, 2.5, 0.5, 10, 14, 4) cuts from
// (8.5, 0.5) to (12.5, 4.5). With fold 0 it is a plain rectangle.
void page(QPainter &p, qreal left, qreal top, qreal width, qreal height, qreal fold)
{
    QPainterPath sheet;
    sheet.moveTo(left, top);
    sheet.lineTo(left + width - fold, top);
    sheet.lineTo(left + width, top + fold);
    sheet.lineTo(left + width, top + height);
    sheet.lineTo(left, top + height);
    sheet.closeSubpath();
    p.setPen(outline());
    p.setBrush(kPaper);
    p.drawPath(sheet);
    // The folded flap is drawn as a light gray triangle with the same outline pen.
    if (fold > 0) {
        QPainterPath corner;
        corner.moveTo(left + width - fold, top);
        corner.lineTo(left + width - fold, top + fold);
        corner.lineTo(left + width, top + fold);
        p.setBrush(QColor(220, 220, 220));
        p.drawPath(corner);
    }
}

void textLines(QPainter &p, qreal left, qreal top, qreal right, int count)
{
    p.setPen(outline(kGray));
    // Lines lie 2 units apart, and every second line ends 2 units short, so that the lines look
    // like ragged text.
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + 2 * i), QPointF(right - (i % 2) * 2, top + 2 * i));
}

void gear(QPainter &p, QPointF centre, qreal radius, const QColor &color)
{
    QPainterPath teeth;
    const int count = 8;
    for (int i = 0; i < count * 2; ++i) {
        const qreal angle = M_PI * i / count;
        const qreal r = (i % 2 == 0) ? radius : radius * 0.72;
        const qreal a0 = angle - M_PI / (count * 2.4);
        const qreal a1 = angle + M_PI / (count * 2.4);
        const QPointF p0 = centre + QPointF(r * qCos(a0), r * qSin(a0));
        const QPointF p1 = centre + QPointF(r * qCos(a1), r * qSin(a1));
        if (i == 0)
            teeth.moveTo(p0);
        else
            teeth.lineTo(p0);
        teeth.lineTo(p1);
    }
    teeth.closeSubpath();
    // With OddEvenFill, the small inner circle is left unfilled, so a hub hole shows through the
    // gear.
    teeth.addEllipse(centre, radius * 0.3, radius * 0.3);
    teeth.setFillRule(Qt::OddEvenFill);
    p.setPen(outline(color.darker(150)));
    p.setBrush(color);
    p.drawPath(teeth);
}

void playTriangle(QPainter &p, qreal left, qreal top, qreal size)
{
    QPainterPath triangle;
    triangle.moveTo(left, top);
    // The factor 0.87 is close to √3/2, so the triangle is nearly equilateral with side size,
    // pointing right.
    triangle.lineTo(left + size * 0.87, top + size / 2);
    triangle.lineTo(left, top + size);
    triangle.closeSubpath();
    p.setPen(outline(kGreen.darker(150)));
    p.setBrush(kGreen);
    p.drawPath(triangle);
}

void drawNew(QPainter &p)
{
    page(p, 2.5, 0.5, 10, 14, 4);
    // A spark says "new".
    p.setPen(outline(QColor(230, 160, 0), 1.4));
    // A plus sign six units across, centred at (12.5, 12), drawn over the page's lower-right
    // corner.
    p.drawLine(QPointF(12.5, 9), QPointF(12.5, 15));
    p.drawLine(QPointF(9.5, 12), QPointF(15.5, 12));
}

void drawOpen(QPainter &p)
{
    QPainterPath back;
    back.moveTo(0.5, 3.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(6.5, 4.5);
    back.lineTo(12.5, 4.5);
    back.lineTo(12.5, 13.5);
    back.lineTo(0.5, 13.5);
    back.closeSubpath();
    p.setPen(outline(kFolderDark));
    p.setBrush(kFolder.darker(115));
    p.drawPath(back);
    // The front flap is drawn after the back, so it covers the back's lower part and the folder
    // looks open.
    QPainterPath front;
    front.moveTo(0.5, 13.5);
    front.lineTo(3.5, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(12.5, 13.5);
    front.closeSubpath();
    p.setBrush(kFolder);
    p.drawPath(front);
}

void drawSave(QPainter &p)
{
    QPainterPath disk;
    disk.moveTo(1.5, 1.5);
    disk.lineTo(12.5, 1.5);
    disk.lineTo(14.5, 3.5);
    disk.lineTo(14.5, 14.5);
    disk.lineTo(1.5, 14.5);
    disk.closeSubpath();
    p.setPen(outline(kBlue.darker(140)));
    p.setBrush(kBlue);
    p.drawPath(disk);
    // The label, shutter and slot are filled without an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 2, 8, 5));          // label
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(4, 10, 8, 4.5));       // shutter
    p.setBrush(kBlue.darker(140));
    p.drawRect(QRectF(9, 11, 2, 2.5));
}

void drawUndo(QPainter &p)
{
    QPainterPath arc;
    arc.moveTo(4, 7);
    // Two cubic curves sweep from (4, 7) over the top and round to (9.5, 13.5). The arrowhead
    // below is drawn at the start, on the left.
    arc.cubicTo(QPointF(7, 3.5), QPointF(14, 4), QPointF(13.5, 10));
    arc.cubicTo(QPointF(13.2, 12.5), QPointF(11.5, 13.5), QPointF(9.5, 13.5));
    QPen pen(kBlue, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    QPainterPath head;
    head.moveTo(0.5, 8.5);
    head.lineTo(2, 2.5);
    head.lineTo(7.5, 6.5);
    head.closeSubpath();
    p.setPen(outline(kBlue.darker(130)));
    p.setBrush(kBlue);
    p.drawPath(head);
}

void drawCut(QPainter &p)
{
    QPen blade(kOutline, 1.3);
    blade.setCapStyle(Qt::RoundCap);
    p.setPen(blade);
    p.drawLine(QPointF(5, 1), QPointF(10.5, 10));
    p.drawLine(QPointF(11, 1), QPointF(5.5, 10));
    // Two red rings below the crossed blades form the handles.
    p.setPen(QPen(kRed, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
    p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
}

void drawCopy(QPainter &p)
{
    page(p, 0.5, 0.5, 9, 11, 3);
    textLines(p, 2.5, 5.5, 7.5, 3);
    // The second page is drawn later, so it lies over the first one's lower right.
    page(p, 6.5, 4.5, 9, 11, 3);
    textLines(p, 8.5, 9.5, 13.5, 3);
}

void drawPaste(QPainter &p)
{
    p.setPen(outline(QColor(110, 80, 40)));
    p.setBrush(QColor(190, 140, 80));
    // A board, then the clip on its top edge, then a page drawn last so it lies in front.
    p.drawRoundedRect(QRectF(1.5, 2.5, 11, 13), 1, 1);
    p.setBrush(kGray.lighter(130));
    p.drawRect(QRectF(4.5, 1.5, 5, 3));
    page(p, 7.5, 6.5, 8, 9, 3);
    textLines(p, 9.5, 10.5, 13.5, 2);
}

void drawFind(QPainter &p)
{
    QPen handle(kOutline, 3.0);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    // The handle is drawn first, so the lens covers its inner end.
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    p.setPen(QPen(kOutline, 1.6));
    p.setBrush(kLightBlue);
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    p.setPen(QPen(kPaper, 1.2));
    // Angles are in sixteenths of a degree: the highlight runs from 100° to 170°, on the lens's
    // upper left.
    p.drawArc(QRectF(3.5, 3.5, 6, 6), 100 * 16, 70 * 16);
}

void drawCompile(QPainter &p)
{
    page(p, 0.5, 0.5, 10, 13, 3);
    textLines(p, 2.5, 5.5, 8.5, 4);
    gear(p, QPointF(11, 11), 4.8, QColor(120, 130, 150));
}

void drawLink(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    QPen chain(kGray.darker(130), 2.0);
    p.setPen(chain);
    // save and restore keep the translation and the −45° rotation about (8, 8) to the two links.
    // The rectangles span −7.5 to 1 and −1 to 7.5, so they overlap by two units.
    p.save();
    p.translate(8, 8);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-7.5, -2.5, 8.5, 5), 2.5, 2.5);
    p.setPen(QPen(kBlue, 2.0));
    p.drawRoundedRect(QRectF(-1, -2.5, 8.5, 5), 2.5, 2.5);
    p.restore();
}

void drawRun(QPainter &p)
{
    playTriangle(p, 3.5, 1.5, 13);
}

void drawCompileLinkRun(QPainter &p)
{
    gear(p, QPointF(5, 5.5), 4.8, QColor(120, 130, 150));
    playTriangle(p, 7.5, 5.5, 10);
}

void drawAddIn(QPainter &p)
{
    // A puzzle piece: a square with a knob on the right and on the top.
    QPainterPath piece;
    piece.addRect(QRectF(1.5, 5.5, 10, 9));
    QPainterPath knobs;
    knobs.addEllipse(QPointF(6.5, 4), 2.5, 2.5);
    knobs.addEllipse(QPointF(13, 10), 2.5, 2.5);
    // Uniting the shapes gives one outline round the whole piece, with no lines where the knobs
    // meet the square.
    piece = piece.united(knobs);
    p.setPen(outline(kGreen.darker(160)));
    p.setBrush(QColor(110, 190, 90));
    p.drawPath(piece);
}

void drawHelp(QPainter &p)
{
    p.setPen(outline(kBlue.darker(140)));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 7.3, 7.3);
    QFont font;
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The pixel size is in grid units, so at scale 2 the glyph is 24 pixels tall.
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(kPaper);
    p.drawText(QRectF(0, 0.5, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
}

using Draw = void (*)(QPainter &);

Draw drawingOf(ToolBarPicture picture)
{
    switch (picture) {
    case ToolBarPicture::New: return drawNew;
    case ToolBarPicture::Open: return drawOpen;
    case ToolBarPicture::Save: return drawSave;
    case ToolBarPicture::Undo: return drawUndo;
    case ToolBarPicture::Cut: return drawCut;
    case ToolBarPicture::Copy: return drawCopy;
    case ToolBarPicture::Paste: return drawPaste;
    case ToolBarPicture::Find: return drawFind;
    case ToolBarPicture::Compile: return drawCompile;
    case ToolBarPicture::Link: return drawLink;
    case ToolBarPicture::Run: return drawRun;
    case ToolBarPicture::CompileLinkRun: return drawCompileLinkRun;
    case ToolBarPicture::AddIn: return drawAddIn;
    case ToolBarPicture::Help: return drawHelp;
    }
    // Reached only for a value outside the enumerators, such as a cast integer; it falls back to
    // the New picture.
    return drawNew;
}

QPixmap render(Draw draw, int scale)
{
    // A pixmap 16·scale pixels square, with the painter scaled so drawing code keeps to the
    // 16-unit grid. At scale 2 a one-unit pen on a half-unit line covers whole pixels.
    return ui::drawnPicture(16 * scale, 16 * scale, [&](QPainter &painter) {
        painter.scale(scale, scale);
        draw(painter);
    });
}

} // namespace

QIcon toolBarPicture(ToolBarPicture picture)
{
    const Draw draw = drawingOf(picture);
    QIcon icon;
    // Two pixmaps, 16 and 32 pixels wide, from which QIcon picks the size that suits the screen.
    for (int scale : {1, 2})
        icon.addPixmap(render(draw, scale));
    return icon;
}
