#pragma once

#include <QString>

// A new project in a folder of its own, laid out as the header editor and
// the source list editor would have made it: DIR.HED, the compiler header
// "<name>COMP.HED" listing main.adv and main.adv beside them, the object
// folder "obj/" with the linker header "<name>LINK.HED", and the game folder
// "game/" where the linker writes the scenario archive "<name>SA.ALD".
namespace newproject {

struct Layout
{
    QString dirHed, compilerHeader, source, objectFolder, linkerHeader, gameFolder, archive;
};

Layout layoutOf(const QString &folder, const QString &name);

// Why no project is made there, in the words of the message box; "" when
// one can be. A name must be a file name that code page 932 can hold, and
// the folder must not hold a base header or sources already.
QString refusal(const QString &folder, const QString &name);

// Writes the project's files and folders (the folder is made when it is
// new). Throws Error when one cannot be written.
Layout create(const QString &folder, const QString &name);

} // namespace newproject
