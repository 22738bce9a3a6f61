/*
 * Constructs an otherwise empty dialog that sets only its object name.
 */
#include "Abortform.h"

TAbortForm1::TAbortForm1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AbortForm1"));
}
