#pragma once

#include <QString>

// Starting programs: always by argument vector (the program and one
// argument), never through a shell, so blanks, quotes and other special
// characters in a path reach the program as one argument.
namespace process {

// Runs the program and waits for it to end, blocking the calling (UI) thread
// as the kit tools require. An empty workingFolder keeps the current one. A
// program that cannot start returns false (nothing is reported here); the
// exit status is ignored.
// An empty argument passes no argument at all. A program named without a
// folder is looked for as findAddIn does; a relative path is taken relative
// to the current working folder, whatever workingFolder says.
bool runAndWait(const QString &program, const QString &argument, const QString &workingFolder = {});

// Starts the program in the current working folder without waiting; silent
// when it cannot start. Same program lookup as runAndWait.
void startDetached(const QString &program, const QString &argument);

// Looks for an executable file of this name in the editor's own folder, then
// in the working folder, then along PATH. "" when not found.
QString findAddIn(const QString &fileName);

} // namespace process
