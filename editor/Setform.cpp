/*
 * Constructs TSetForm1 as a QDialog and sets its object name.
 */
#include "Setform.h"

TSetForm1::TSetForm1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SetForm1"));
}
