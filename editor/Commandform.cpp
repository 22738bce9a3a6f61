/*
 * Constructs TCommandForm1 as a QDialog and sets its object name.
 */
#include "Commandform.h"

TCommandForm1::TCommandForm1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CommandForm1"));
}
