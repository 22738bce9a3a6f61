#include "Translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

namespace {

QTranslator *installed(const QApplication &app, const QString &catalogue)
{
    return app.findChild<QTranslator *>(catalogue, Qt::FindDirectChildrenOnly);
}

} // namespace

bool installJapaneseTranslations(QApplication &app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_ja", "qt_ja"}) {
        const QString catalogue = QLatin1String(name);
        // A second call must not stack a second copy of each catalogue.
        if (installed(app, catalogue))
            continue;
        auto *translator = new QTranslator(&app);
        translator->setObjectName(catalogue);
        if (translator->load(catalogue, folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    return installed(app, QStringLiteral("qtbase_ja")) != nullptr;
}

} // namespace ui
