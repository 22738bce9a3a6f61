/*
 * Parses the editor's command line into a Request and builds the texts it prints for help, version
 * and an unknown option. parse walks the arguments once: plain words and a lone "-" become files,
 * "--" makes all the rest files, --help, -h and --version end the walk at once, and Qt's own
 * options are stepped over so QApplication can read them later. VESK_VERSION must be defined at
 * build time, because version() pastes it into a string literal.
 */
#include "StartOptions.h"

#include <QSet>

#ifndef VESK_VERSION
#error "VESK_VERSION is set by editor/CMakeLists.txt"
#endif

namespace startoptions {

namespace {

// The options QApplication takes for itself, with one dash or two.
const QSet<QString> kQtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("display"), QStringLiteral("geometry"),
    QStringLiteral("style"), QStringLiteral("stylesheet"), QStringLiteral("session"),
    QStringLiteral("title"), QStringLiteral("name"), QStringLiteral("visual"),
};
// Qt options that take no value. A dashed name found in neither set is reported as unknown.
const QSet<QString> kQtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("qmljsdebugger"),
};

// Drops one or two leading dashes and anything from the first '='. For example "--style=fusion"
// gives "style" and "-platform" gives "platform".
QString qtOptionName(const QString &argument)
{
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(u'=', 0, 0);
}

} // namespace

Request parse(const QStringList &arguments)
{
    Request request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // After "--" even "-h" or "--version" counts as a file.
        if (argument == QLatin1String("--")) {
            request.files += arguments.mid(i + 1);
            break;
        }
        // Help and Version return at once and drop any files gathered so far, so the first of them
        // wins: "a.adv --version -h" gives Version.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {Request::Help, {}, {}};
        if (argument == QLatin1String("--version"))
            return {Request::Version, {}, {}};
        // A lone "-" is taken as a file name, not as an option.
        if (!argument.startsWith(u'-') || argument == QLatin1String("-")) {
            request.files << argument;
            continue;
        }
        const QString name = qtOptionName(argument);
        if (kQtOptionsWithValue.contains(name)) {
            // Without "=", the value is the next argument: "-style fusion a.adv" skips "fusion"
            // and opens a.adv. As the last argument, the ++i only ends the loop, and no error is
            // raised.
            if (!argument.contains(u'='))
                ++i; // its value
        } else if (!kQtFlags.contains(name)) {
            // The first unknown option stops parsing and is returned exactly as typed, dashes
            // included.
            return {Request::UnknownOption, {}, argument};
        }
    }
    return request;
}

QString usage(const QString &program)
{
    return QStringLiteral("使い方: %1 [オプション] [ファイル.adv ...]\n"
                          "System 3.x のシナリオエディタ VESK を起動し、指定したファイルを開きます。\n"
                          "\n"
                          "  -h, --help     この説明を表示して終了します\n"
                          "      --version  版を表示して終了します\n"
                          "  --             これより後の引数はすべてファイルとして扱います\n"
                          "\n"
                          "Qt の標準のオプション (-platform, -style など) も使えます。\n")
        .arg(program);
}

QString version()
{
    // VESK_VERSION must expand to a string literal so that it joins the surrounding literals at
    // compile time.
    return QStringLiteral("VESK " VESK_VERSION "\n");
}

QString unknownOptionError(const QString &program, const QString &option)
{
    // %1 appears twice, and arg(program, option) fills every %1 with the program and %2 with the
    // option.
    return QStringLiteral("%1: 不明なオプションです: %2\n"
                          "使い方は '%1 --help' で表示します。\n")
        .arg(program, option);
}

} // namespace startoptions
