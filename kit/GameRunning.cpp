/*
 * Runs a built game by checking, in order, the folder, its scenario archive, the engine, a
 * Japanese font and the display, and then moving into the folder. It then forks the engine into a
 * process group of its own and waits for it. Between start and wait, the group's id sits in a
 * signal-safe global, so a SIGTERM, SIGINT or SIGHUP sent to us kills the whole group before we
 * exit. Each failure, before or after the engine runs, is thrown as an Error in Japanese.
 */
#include "GameRunning.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace gamerunning {

namespace {

// The running engine's process group, whose id is the engine's pid; 0 when none runs, and then the
// handler only exits. Being volatile sig_atomic_t lets the handler read it while the main flow
// writes it.
volatile sig_atomic_t g_engineGroup = 0;

// Asked to end (the editor's 中止, Ctrl+C): the engine ignores SIGTERM and
// SIGINT, and a helper it forks would outlive it, so its whole group goes.
extern "C" void endEngine(int signal)
{
    if (g_engineGroup > 0)
        kill(-pid_t(g_engineGroup), SIGKILL);
    // The shell's convention for death by a signal: SIGTERM (15) gives status 143. _exit is used
    // because it may be called from a handler.
    _exit(128 + signal);
}

void endWithUs()
{
    struct sigaction action = {};
    action.sa_handler = endEngine;
    sigemptyset(&action.sa_mask);
    // Installed before the fork, so a signal from then on ends us through endEngine rather than by
    // the default action.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Starts the engine in a process group of its own; -1 when it cannot be.
pid_t startEngine(const QString &engine, const QStringList &arguments)
{
    // The argument bytes and the argv pointers are all made before fork, so the child calls only
    // setpgid, prctl, getppid, execv and _exit. argv[0] is the engine's full path, which execv
    // runs without searching PATH.
    std::vector<QByteArray> strings{QFile::encodeName(engine)};
    for (const QString &argument : arguments)
        strings.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The child and the parent both set the group, so it exists whichever of them runs first:
        // before exec, and before the parent records it or kills it.
        setpgid(0, 0);
        // Should we be killed outright, the engine does not run on alone.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl took effect leaves the child reparented with no death
        // signal to come, so the child ends at once.
        if (getppid() != parent)
            _exit(127);
        execv(argv[0], argv.data());
        // Reached only when execv fails; run reports status 127 as an engine that could not start.
        _exit(127);
    }
    // On fork's -1 nothing is recorded, and errno is left for run to report.
    if (child > 0) {
        setpgid(child, child);
        g_engineGroup = child;
    }
    return child;
}

int waitFor(pid_t child)
{
    int status = 0;
    // Retried when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Helpers of the engine end with it.
    kill(-child, SIGKILL);
    // Cleared so that a later signal does not aim at a group that has gone.
    g_engineGroup = 0;
    return status;
}

// Debian's engine plays through PulseAudio ("-Oe") or ALSA ("-Os"); with
// neither it would try OSS devices that are not there.
QString soundOption()
{
    // PULSE_SERVER being set, or the sound server's socket under XDG_RUNTIME_DIR, chooses
    // PulseAudio. Failing that, an ALSA device folder chooses ALSA; otherwise -O0, no sound.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!qEnvironmentVariable("PULSE_SERVER").isEmpty()
        || (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"))))
        return QStringLiteral("-Oe");
    if (QDir(QStringLiteral("/dev/snd")).exists())
        return QStringLiteral("-Os");
    return QStringLiteral("-O0");
}

} // namespace

QString findEngine()
{
    // A VESK_ENGINE that is not an executable file gives "" rather than falling back to PATH.
    const QString chosen = qEnvironmentVariable("VESK_ENGINE");
    if (!chosen.isEmpty()) {
        const QFileInfo file(chosen);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("xsystem35"));
    if (!onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(QStringLiteral("xsystem35"), {QStringLiteral("/usr/games")});
}

QString scenarioArchiveIn(const QString &folder)
{
    // The names are sorted ignoring case, so of "ASA.ALD" and "bsa.ald" the first is taken.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*SA.ALD")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.front());
}

QString japaneseFont()
{
    for (const char *path : {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                             "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"})
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    QProcess match;
    match.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), QStringLiteral(":lang=ja")});
    // At most five seconds; an fc-match that is missing, hangs or fails gives "".
    if (!match.waitForFinished(5000) || match.exitCode() != 0)
        return {};
    const QString file = QString::fromLocal8Bit(match.readAllStandardOutput()).trimmed();
    // Only a .ttf path is accepted, since the engine is given -devfont ttf; an .otf or .ttc answer
    // gives "".
    return file.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive) ? file : QString();
}

QStringList engineArguments(const QString &font)
{
    // The one font serves as both the mincho and the gothic face.
    QStringList arguments{QStringLiteral("-no-shm"), QStringLiteral("-devfont"), QStringLiteral("ttf"),
                          QStringLiteral("-ttfont_mincho"), font, QStringLiteral("-ttfont_gothic"), font};
    arguments << soundOption();
    // MIDI needs a player; TiMidity++ is what the engine knows.
    if (!QStandardPaths::findExecutable(QStringLiteral("timidity")).isEmpty())
        arguments << QStringLiteral("-Me") << QStringLiteral("-midiplayer") << QStringLiteral("timidity");
    else
        arguments << QStringLiteral("-M0");
    return arguments;
}

void run(const QString &folder)
{
    const QFileInfo place(folder);
    if (!place.isDir())
        throw Error(QStringLiteral("ゲームのフォルダ \"%1\" がありません").arg(folder));
    if (scenarioArchiveIn(folder).isEmpty())
        throw Error(QStringLiteral("フォルダ \"%1\" にシナリオのアーカイブ（…SA.ALD）がありません。先にコンパイルとリンクをしてください")
                        .arg(folder));
    const QString engine = findEngine();
    if (engine.isEmpty())
        throw Error(QStringLiteral("ゲームエンジン xsystem35 が見つかりません。Debian のパッケージ xsystem35 を入れてください"
                                   "（sudo apt-get install xsystem35）"));
    const QString font = japaneseFont();
    if (font.isEmpty())
        throw Error(QStringLiteral("日本語のフォントが見つかりません。Debian のパッケージ fonts-ipafont-gothic を入れてください"));
    if (qEnvironmentVariable("DISPLAY").isEmpty())
        throw Error(QStringLiteral("画面がありません（DISPLAY が設定されていません）。ゲームは X の画面で動きます"));
    // The engine is started in the current folder, where it looks for the archives itself.
    if (!QDir::setCurrent(folder))
        throw Error(QStringLiteral("フォルダ \"%1\" に移れません").arg(folder));

    endWithUs();
    const pid_t engineProcess = startEngine(engine, engineArguments(font));
    if (engineProcess < 0)
        throw Error(QStringLiteral("ゲームエンジン \"%1\" を起動できません: %2").arg(engine, Error::reason(errno)));
    // A signal to us while waiting ends the process inside endEngine, so this returns only once
    // the engine has ended.
    const int status = waitFor(engineProcess);
    // 127 is what the child exits with when execv fails, so it is reported as an engine that could
    // not be started.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        throw Error(QStringLiteral("ゲームエンジン \"%1\" を起動できません").arg(engine));
    // Checked before WEXITSTATUS, which has no meaning for a process ended by a signal.
    if (WIFSIGNALED(status))
        throw Error(QStringLiteral("ゲームエンジンが異常終了しました（シグナル %1）").arg(WTERMSIG(status)));
    if (WEXITSTATUS(status) != 0)
        throw Error(QStringLiteral("ゲームエンジンがエラーで終了しました（終了コード %1）").arg(WEXITSTATUS(status)));
}

} // namespace gamerunning
