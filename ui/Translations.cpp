/*
 * Makes Japanese the default locale, then installs a small fallback translator and the Qt
 * catalogues from Qt's translations folder as children of the application. Each translator gets
 * its catalogue name as object name, which is how a later call finds it and skips it. Because Qt
 * asks the newest translator first, the catalogues answer before the fallback.
 */
#include "Translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace ui {

namespace {

// Texts of Qt's own dialogs that Debian's qtbase_ja leaves in English. Asked
// after the catalogues, whatever the context.
class MissingJapanese : public QTranslator
{
public:
    // The base class counts a translator with nothing loaded as empty; this one has its texts
    // built in.
    bool isEmpty() const override { return false; }

    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        static const struct
        {
            const char *english;
            const char *japanese;
        } texts[] = {
            {"Pages", "ページ指定"},
            {"Double Sided Printing", "両面印刷"},
            {"Off", "しない"},
            {"Long side binding", "長辺綴じ"},
            {"Short side binding", "短辺綴じ"},
            {"Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a "
             "hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
             "ページまたは範囲をカンマで区切って指定します。範囲は 2 つの数をハイフンでつないで指定します。"
             "例: 3,5-7,9 ではページ 3、5、6、7、9 を印刷します。"},
            {"Folder", "フォルダ"},
        };
        // Matches on source text alone, ignoring context and disambiguation; an empty result tells
        // Qt this translator has no text, so the English stays.
        for (const auto &text : texts)
            if (std::strcmp(sourceText, text.english) == 0)
                return QString::fromUtf8(text.japanese);
        return {};
    }
};

QTranslator *installed(const QApplication &app, const QString &catalogue)
{
    // Only direct children of the application are searched, by object name.
    return app.findChild<QTranslator *>(catalogue, Qt::FindDirectChildrenOnly);
}

} // namespace

bool installJapaneseTranslations(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // Installed first, so that it is asked last.
    if (!installed(app, QStringLiteral("missing_ja"))) {
        auto *missing = new MissingJapanese;
        missing->setParent(&app);
        missing->setObjectName(QStringLiteral("missing_ja"));
        QCoreApplication::installTranslator(missing);
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_ja", "qt_ja"}) {
        const QString catalogue = QLatin1String(name);
        // A second call must not stack a second copy of each catalogue.
        if (installed(app, catalogue))
            continue;
        auto *translator = new QTranslator(&app);
        translator->setObjectName(catalogue);
        // A failed load is deleted at once, so installed() does not find it and a later call tries
        // again; qt_ja may be absent.
        if (translator->load(catalogue, folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    return installed(app, QStringLiteral("qtbase_ja")) != nullptr;
}

} // namespace ui
