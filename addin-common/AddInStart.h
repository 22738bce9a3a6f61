#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The start of an add-in: it runs only when the editor started it with the
// tag word, and keeps its work files in folders every add-in agrees on.
namespace addin {

// True when the arguments after the program's name, joined with one blank and
// without leading blanks and tabs, are exactly the tag word.
bool hasTagWord(const QStringList &argumentsAfterProgram);

// The program's own folder, ending in a separator.
QString appDir();
// The per-user work folder of the add-ins, created with its parents; ends in
// a separator.
QString tempDir();

// The whole life of an add-in: the guard (no tag word: nothing is shown and
// the exit code is 0), the application object with its catch point, then
// createForms (which shows the main window and returns it; its ownership
// passes here) and the message loop. An exception that escapes createForms is
// shown in the error box and ends the program with exit code 1.
int run(int argc, char **argv, const QString &applicationName,
        const std::function<QWidget *()> &createForms);

} // namespace addin
