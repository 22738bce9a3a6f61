#include "AddInStart.h"
#include "Mainform.h"
#include "Susie.h"

#include <memory>

int main(int argc, char **argv)
{
    // The plug-in host outlives the windows that use it.
    std::unique_ptr<CSusie> susie;
    return addin::run(argc, argv, QStringLiteral("PIXA"), [&]() -> QWidget * {
        susie = std::make_unique<CSusie>();
        TMainForm1 *main = createForms(*susie, addin::appDir());
        main->show();
        return main;
    });
}
