#pragma once

#include <QByteArray>
#include <QString>

// Every test process runs with HOME and the XDG folders in a temporary folder
// of its own (set up by the shared test main), so no test touches the user's
// files, registry store or association.
namespace testenv {

QString home();

// A fresh, empty folder under the test home for one test.
QString freshFolder(const QString &name);

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);
// The permission bits of a file or folder (0 when there is none), as octal
// reads them: 0600, 0755.
unsigned modeOf(const QString &path);

// The folder holding the fake kit tools and sample files.
QString fixtures();

} // namespace testenv
