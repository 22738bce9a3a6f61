/*
 * Hands the arguments, an add-in name and a form factory to addin::run.
 */
#include "AddInStart.h"
#include "Unit1.h"

int main(int argc, char **argv)
{
    return addin::run(argc, argv, QStringLiteral("ONKA"), [] { return createForms(); });
}
