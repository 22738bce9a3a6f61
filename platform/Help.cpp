/*
 * Keeps the help system's state for the whole process: the current help file, the built-in viewers
 * and the reporter. A request first looks for a built-in viewer under the case-folded current file
 * name. Failing that, it searches the program's folder and then the working folder, and hands the
 * found file to the shell, reporting whatever fails.
 */
#include "Help.h"

#include "Folders.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <map>

namespace help {
namespace {

struct State
{
    QString currentFile;
    // Keyed by the case-folded file name.
    std::map<QString, Viewer> builtIn;
    Reporter reporter;
};

State &state()
{
    // Created on first use and shared by every call.
    static State s;
    return s;
}

QString folderText(const QString &path)
{
    QString folder = QDir::cleanPath(path);
    // Lets folder + fileName form a path, e.g. "/opt/app" becomes "/opt/app/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void report(const QString &fileName, Problem problem, const QString &detail)
{
    if (state().reporter)
        state().reporter(fileName, problem, detail);
}

} // namespace

void setCurrentFile(const QString &fileName)
{
    state().currentFile = fileName;
}

QString currentFile()
{
    return state().currentFile;
}

void registerBuiltIn(const QString &fileName, Viewer viewer)
{
    state().builtIn[fileName.toCaseFolded()] = std::move(viewer);
}

void setReporter(Reporter reporter)
{
    state().reporter = std::move(reporter);
}

QStringList searchFolders()
{
    QStringList folders{folderText(QCoreApplication::applicationDirPath()),
                        folderText(QDir::currentPath())};
    // When the program runs from its own folder, that folder is searched and reported once.
    folders.removeDuplicates();
    return folders;
}

QString locate(const QString &fileName)
{
    // A name that includes a folder is not searched for and reads as not found.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return {};
    for (const QString &folder : searchFolders()) {
        const QString path = folders::existingFileIgnoringCase(folder + fileName);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void request(Command command, const QString &data)
{
    const QString file = currentFile();
    // A registered viewer wins over a file of the same name on disk.
    const auto viewer = state().builtIn.find(file.toCaseFolded());
    if (viewer != state().builtIn.end()) {
        viewer->second(command, data);
        return;
    }
    const QString path = locate(file);
    if (path.isEmpty()) {
        // The detail lists the folders searched, one per line.
        report(file, Problem::NotFound, searchFolders().join(QLatin1Char('\n')));
        return;
    }
    if (!shell::openFile(path))
        report(file, Problem::NoProgram, path);
}

} // namespace help
