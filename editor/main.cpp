#include "Application.h"
#include "Mainform.h"
#include "Seam.h"
#include "Translations.h"

#include <memory>

int main(int argc, char **argv)
{
    Application app(argc, argv, QStringLiteral("VESK"));
    ui::installJapaneseTranslations(app);
    std::unique_ptr<TMainForm1> mainForm;
    ui::guarded([&] { mainForm.reset(createForms()); });
    if (!mainForm)
        return 1;
    mainForm->show();
    // The file association starts the editor with the file to open.
    ui::guarded([&] { mainForm->openCommandLineFiles(QCoreApplication::arguments().mid(1)); });
    return app.exec();
}
