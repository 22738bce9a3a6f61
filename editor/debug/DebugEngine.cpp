/*
 * Finds an engine that can act as debug adapter and says how to start it. hasDebugger() runs a
 * candidate with "-h" and looks for the "-debug" option in its output; find() tries the configured
 * program alone, or else "xsystem35" in each folder of PATH followed by the two games folders, and
 * gives the author install advice when none qualifies.
 */
#include "DebugEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace debugengine {

namespace {

constexpr int kHelpLimitMs = 3000;
const QString kProgramName = QStringLiteral("xsystem35");

QString howToInstall()
{
    return QStringLiteral("デバッグには System 3.x の SDL2 版エンジン (xsystem35-sdl2) が要ります。"
                          "Debian の xsystem35 パッケージは古いエンジンで、デバッガがありません。"
                          "マニュアルの「デバッグ」にあるとおりにエンジンを作り、"
                          "環境設定の「デバッグ用エンジン」で選ぶか、PATH の通ったフォルダに置いてください。");
}

} // namespace

bool hasDebugger(const QString &program)
{
    // Missing or non-executable files fail without starting a process.
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return false;
    QProcess help;
    // Help text may go to either output channel; merging reads both.
    help.setProcessChannelMode(QProcess::MergedChannels);
    help.start(program, {QStringLiteral("-h")});
    // A program still running after three seconds is killed and counts as having no debugger.
    if (!help.waitForFinished(kHelpLimitMs)) {
        help.kill();
        help.waitForFinished();
        return false;
    }
    // Matches a line that starts, after optional blanks, with "-debug", one or more blanks and a
    // colon; "-debug_dap :" does not match, since "_" is not a blank.
    static const QRegularExpression debugOption(QStringLiteral("^\\s*-debug\\s+:"),
                                                QRegularExpression::MultilineOption);
    return debugOption.match(QString::fromLocal8Bit(help.readAll())).hasMatch();
}

Found find(const QString &configured)
{
    // A configured engine is never swapped for one found on PATH: when it lacks the debugger,
    // find() fails and names it.
    if (!configured.isEmpty()) {
        if (hasDebugger(configured))
            return {configured, {}};
        return {{}, QStringLiteral("環境設定のデバッグ用エンジン \"%1\" はデバッガのある SDL2 版エンジンではありません。\n\n%2")
                        .arg(configured, howToInstall())};
    }
    QStringList candidates;
    // A folder both on PATH and in the fixed list, e.g. "/usr/games", is tried only once.
    for (const QString &folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)
                                     + QStringList{QStringLiteral("/usr/local/games"), QStringLiteral("/usr/games")}) {
        const QString candidate = QDir(folder).filePath(kProgramName);
        if (!candidates.contains(candidate))
            candidates.append(candidate);
    }
    for (const QString &candidate : candidates)
        if (hasDebugger(candidate))
            return {candidate, {}};
    return {{}, howToInstall()};
}

QStringList adapterArguments(const QString &font)
{
    // The same font is given for both the gothic and the mincho face.
    return {QStringLiteral("-debug_dap"), QStringLiteral("-debuglv"),        QStringLiteral("2"),
            QStringLiteral("-ttfont_gothic"), font, QStringLiteral("-ttfont_mincho"), font};
}

QString sourceNameOf(const QString &compilerHeaderEntry)
{
    // Surrounding blanks are dropped and backslashes become "/", e.g. " A\B.ADV " gives "A/B.ADV".
    QString name = compilerHeaderEntry.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

} // namespace debugengine
