#include "Application.h"
#include "StartOptions.h"
#include "Mainform.h"
#include "Seam.h"
#include "Translations.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

QStringList argumentsAfterProgram(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before the application object, which needs a display.
    const startoptions::Request request = startoptions::parse(argumentsAfterProgram(argc, argv));
    const QString program = QFileInfo(QFile::decodeName(argv[0])).fileName();
    switch (request.kind) {
    case startoptions::Request::Help:
        print(stdout, startoptions::usage(program));
        return 0;
    case startoptions::Request::Version:
        print(stdout, startoptions::version());
        return 0;
    case startoptions::Request::UnknownOption:
        print(stderr, startoptions::unknownOptionError(program, request.unknownOption));
        return 2;
    case startoptions::Request::Open:
        break;
    }

    Application app(argc, argv, QStringLiteral("VESK"));
    // The desktop matches the windows to the menu entry (its icon, its
    // start-up notification) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("vesk"));
    ui::installJapaneseTranslations(app);
    std::unique_ptr<TMainForm1> mainForm;
    ui::guarded([&] { mainForm.reset(createForms()); });
    if (!mainForm)
        return 1;
    mainForm->show();
    // The file association starts the editor with the files to open.
    ui::guarded([&] { mainForm->openCommandLineFiles(request.files); });
    return app.exec();
}
