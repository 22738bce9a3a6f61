/*
 * Builds the About dialog. Its icon and logo are painted in code, its text lines are labels
 * centred across the fixed width, and its link label hands clicks to Label3Click, which opens the
 * build's web address through shell::openAddress. The icon is painted on a 32 by 32 grid and
 * scaled to whatever pixel size is asked for. Each time the dialog is shown, showEvent centres it
 * on the primary screen.
 */
#include "Abortform.h"

#include "DrawnPicture.h"
#include "Seam.h"
#include "Shell.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#ifndef VESK_WEB_ADDRESS
#error "VESK_WEB_ADDRESS is set by editor/CMakeLists.txt"
#endif

namespace {

// The dialog's fixed size; the centred lines and the button's position are computed from kWidth.
constexpr int kWidth = 286;
constexpr int kHeight = 169;

QLabel *centredLine(QWidget *parent, const QString &text, int top)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // Spanning the full width with centred alignment puts the text in the middle of the dialog
    // whatever its length.
    label->setGeometry(0, top, kWidth, 16);
    return label;
}

} // namespace

void paintAboutIcon(QPainter &p)
{
    // A sheet of scenario text with a folded corner and a pen nib "V".
    QPainterPath sheet;
    sheet.moveTo(5, 2);
    sheet.lineTo(21, 2);
    sheet.lineTo(27, 8);
    sheet.lineTo(27, 30);
    sheet.lineTo(5, 30);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(40, 60, 110), 1.2));
    p.setBrush(QColor(250, 250, 240));
    p.drawPath(sheet);
    p.setBrush(QColor(200, 210, 230));
    // Drawn after the sheet so the folded corner lies on top of it.
    p.drawPolygon(QPolygonF({QPointF(21, 2), QPointF(21, 8), QPointF(27, 8)}));
    p.setPen(QPen(QColor(150, 160, 180), 1));
    // Four ruled lines, at y 12, 16, 20 and 24.
    for (int y = 12; y <= 26; y += 4)
        p.drawLine(QPointF(9, y), QPointF(23, y));
    QPen nib(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(nib);
    p.drawPolyline(QPolygonF({QPointF(10, 13), QPointF(16, 25), QPointF(22, 13)}));
}

QPixmap aboutIconPicture(int size)
{
    return ui::drawnPicture(size, size, [size](QPainter &p) {
        // Dividing by 32.0 keeps the factor fractional: size 16 scales by 0.5, where integer
        // division would give 0.
        p.scale(size / 32.0, size / 32.0);
        paintAboutIcon(p);
    });
}

QIcon aboutIcon()
{
    QIcon icon;
    // Each size is painted fresh rather than scaled down from one bitmap.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(aboutIconPicture(size));
    return icon;
}

QPixmap aboutLogoPicture()
{
    return ui::drawnPicture(201, 32, [](QPainter &p) {
        QLinearGradient band(0, 0, 201, 0);
        band.setColorAt(0, QColor(30, 50, 110));
        band.setColorAt(1, QColor(110, 150, 220));
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRoundedRect(QRectF(0.5, 0.5, 200, 31), 6, 6);

        QFont big(QStringLiteral("DejaVu Sans"));
        big.setPixelSize(22);
        big.setBold(true);
        big.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        p.setFont(big);
        p.setPen(QColor(255, 255, 255));
        // The name fills the band's left 90 pixels; the two-line caption starts at x 100.
        p.drawText(QRect(10, 0, 90, 32), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("VESK"));

        QFont small(QStringLiteral("DejaVu Sans"));
        small.setPixelSize(9);
        p.setFont(small);
        p.setPen(QColor(230, 236, 250));
        p.drawText(QRect(100, 2, 96, 28), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("System 3.x\nScenario Editor"));
    });
}

TAbortForm1::TAbortForm1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AbortForm1"));
    setWindowTitle(QStringLiteral("VESKバージョン情報"));
    // Only title and close hints are given, so the window shows no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);

    Image1 = new QLabel(this);
    // The icon at x 16 and the logo at x 62 share the top row at y 10, both 32 pixels high.
    Image1->setPixmap(aboutIconPicture());
    Image1->setGeometry(16, 10, 32, 32);
    Image2 = new QLabel(this);
    Image2->setPixmap(aboutLogoPicture());
    Image2->setGeometry(62, 10, 201, 32);

    Label1 = centredLine(this, QStringLiteral("Ver 1.00"), 52);
    Label2 = centredLine(this, QStringLiteral("制作: VESK 開発プロジェクト"), 70);
    Label4 = centredLine(this, QStringLiteral("System 3.x のシナリオ作者が作り、保守しています"), 86);

    // The label draws the address blue and underlined and shows the hand
    // cursor over it; the click itself is ours, so Qt must not open it.
    Label3 = centredLine(this, QStringLiteral("<a href=\"%1\">%1</a>").arg(webAddress().toHtmlEscaped()), 104);
    // Rich text makes the anchor a link rather than literal markup.
    Label3->setTextFormat(Qt::RichText);
    Label3->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Label3->setOpenExternalLinks(false);
    Label3->setCursor(Qt::PointingHandCursor);
    connect(Label3, &QLabel::linkActivated, this, ui::handler(this, &TAbortForm1::Label3Click));

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    // (286 - 75) / 2 gives 105 under integer division, centring the 75-pixel button.
    Button1->setGeometry((kWidth - 75) / 2, 134, 75, 25);
    // As the default button, it lets Enter close the dialog through accept.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAbortForm1::webAddress()
{
    return QStringLiteral(VESK_WEB_ADDRESS);
}

void TAbortForm1::Label3Click()
{
    // A browser that does not start is not worth a message.
    shell::openAddress(webAddress());
}

void TAbortForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // primaryScreen can return null; the dialog then stays where Qt placed it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // frameGeometry includes the window frame, so the whole window is centred in the screen's
        // available area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
