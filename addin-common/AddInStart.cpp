/*
 * Starts an add-in: run gathers the arguments after the program name and ends with exit code 0
 * unless they are the tag word. Otherwise it builds the Application, creates the main window under
 * ui::guarded and runs the message loop.
 */
#include "AddInStart.h"

#include "Application.h"
#include "FileAttributes.h"
#include "Folders.h"
#include "Seam.h"
#include "TagWord.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>

namespace addin {

bool hasTagWord(const QStringList &argumentsAfterProgram)
{
    // Joining with one blank and skipping only leading blanks means ["", "ADDIN"] matches, while
    // "ADDIN " with a trailing blank does not.
    QString line = argumentsAfterProgram.join(u' ');
    qsizetype start = 0;
    while (start < line.size() && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    return line.mid(start) == QLatin1String(kTagWord);
}

QString appDir()
{
    return folders::withSeparator(QCoreApplication::applicationDirPath());
}

QString tempDir()
{
    return files::tempDir();
}

int run(int argc, char **argv, const QString &applicationName,
        const std::function<QWidget *()> &createForms)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!hasTagWord(arguments))
        return 0;
    Application app(argc, argv, applicationName);
    std::unique_ptr<QWidget> mainWindow;
    // mainWindow stays null when createForms throws, so the check below turns that into exit code
    // 1.
    ui::guarded([&] { mainWindow.reset(createForms()); });
    if (!mainWindow)
        return 1;
    return app.exec();
}

} // namespace addin
