#pragma once

#include <QString>
#include <QStringList>

// The editor's command line, read before the application object exists so
// that --help and --version need no display: files to open, --help,
// --version, and -- after which every argument is a file. Qt's own options
// (-platform, -style, …) pass through to Qt.
namespace startoptions {

struct Request
{
    enum Kind { Open, Help, Version, UnknownOption };
    Kind kind = Open;
    QStringList files;     // Open: in the order given
    QString unknownOption; // UnknownOption: the option as given
};

// arguments: the command line without the program's name.
Request parse(const QStringList &arguments);

// The texts for standard output (usage, version) and standard error; program
// is the name the editor was started by.
QString usage(const QString &program);
QString version();
QString unknownOptionError(const QString &program, const QString &option);

} // namespace startoptions
