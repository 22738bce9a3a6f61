#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The help system. A program names a help file without a folder, makes it the
// current help file and passes a request for it; the request goes to the file
// last named, whichever command named it. A file the program shows itself
// (the editor's own manual) is registered as built in; any other file is
// looked for beside the program and in the working folder and handed to the
// desktop's default program for its type.
namespace help {

// Numbered as the Windows help system numbers its commands.
enum class Command {
    Contents = 3,   // the contents topic
    Finder = 11,    // the contents and search window
    Key = 257,      // the keyword search, with a keyword (possibly empty)
};

void setCurrentFile(const QString &fileName);
QString currentFile();

using Viewer = std::function<void(Command command, const QString &data)>;
// Requests for a file of this name (letter case aside) go to the viewer.
void registerBuiltIn(const QString &fileName, Viewer viewer);

enum class Problem {
    NotFound,    // in none of the search folders
    NoProgram,   // found, but nothing on the desktop opens it
};
// Told what became of a request the help system could not serve; without one
// such requests end silently.
using Reporter = std::function<void(const QString &fileName, Problem problem,
                                    const QString &detail)>;
void setReporter(Reporter reporter);

// Where a help file named without a folder is looked for, in this order: the
// program's own folder, then the working folder. Each ends in a separator.
QStringList searchFolders();
// The path of the file in the first search folder that holds it, its name
// matched without regard to case; "" when none does.
QString locate(const QString &fileName);

// Passes a request to the help system for the current help file.
void request(Command command, const QString &data = {});

} // namespace help
