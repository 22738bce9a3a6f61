/*
 * Passes a 409 by 319 size to HistoryWindow for this add-in's history.
 */
#include "Unit3.h"

TForm3::TForm3(QWidget *parent)
    : HistoryWindow(QSize(409, 319), parent)
{
    setObjectName(QStringLiteral("Form3"));
}
