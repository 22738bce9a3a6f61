/*
 * Constructs TVeskHeaderList1 as a QDialog and sets its object name.
 */
#include "Hedlist.h"

TVeskHeaderList1::TVeskHeaderList1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VeskHeaderList1"));
}
