/*
 * Constructs TVeskHeaderSource1 as a QDialog and sets its object name.
 */
#include "Hedsource.h"

TVeskHeaderSource1::TVeskHeaderSource1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VeskHeaderSource1"));
}
