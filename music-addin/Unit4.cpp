/*
 * Builds the about box: the drawn quaver picture, the add-in's name in bold, a one-line
 * description and an OK button that accepts the dialog. The box has a fixed size and is centred on
 * the screen when it is created.
 */
#include "Unit4.h"

#include "PlayerPictures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TAbort1::TAbort1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Image1(new QLabel(this))
    , Label1(new QLabel(QStringLiteral("ONKA"), this))
    , Label2(new QLabel(QStringLiteral("System3x MusicFileリンカ補助アドイン"), this))
    , Button1(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("Abort1"));
    setWindowTitle(QStringLiteral("Abort"));
    setFixedSize(304, 64);
    Image1->setGeometry(10, 16, 32, 32);
    Image1->setPixmap(pictures::aboutPicture());
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPixelSize(19);
    Label1->setFont(bold);
    Label1->setGeometry(52, 6, 180, 24);
    Label2->setGeometry(52, 38, 248, 18);
    Button1->setGeometry(240, 8, 56, 24);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Centred on the primary screen's available area; when there is no primary screen the window
    // keeps its default place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
