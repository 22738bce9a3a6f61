/*
 * Runs the plug-in helper as a child process and trades one request and answer at a time with it
 * over a socket pair. call() starts a helper when none runs, and start() has each new helper load
 * the remembered libraries again in their old order. A failed exchange kills and reaps the helper
 * before throwing Fault, so the next call starts afresh. m_loaded is the state that load(),
 * keepOnly(), unload() and every restart share.
 */
#include "PluginHelper.h"

#include "Error.h"
#include "HelperWait.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pluginprotocol;

namespace {

// How long a helper that was asked to end may take before it is killed: a
// plug-in whose unloading never returns must not keep PIXA from ending.
constexpr int kStopWaitMs = 1000;

// Whether the child ended (and was reaped) within ms.
bool endsWithin(pid_t pid, int ms)
{
    // Polls every 5 ms instead of blocking; an error other than EINTR, such as ECHILD for a reaped
    // child, also counts as ended.
    QElapsedTimer timer;
    timer.start();
    do {
        const pid_t ended = ::waitpid(pid, nullptr, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            return true;
        ::usleep(5000);
    } while (timer.elapsed() < ms);
    return false;
}

QByteArray joinedPaths(const QStringList &paths)
{
    QByteArray joined;
    for (const QString &path : paths)
        joined += QFile::encodeName(path) + '\0';
    return joined;
}

} // namespace

PluginHelper::PluginHelper(QString program) : m_program(std::move(program)) {}

PluginHelper::~PluginHelper()
{
    stop(false);
}

void PluginHelper::start()
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        throw Error::cannotRead(m_program, errno);
    // The child's end is handed down as descriptor 3, without close-on-exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The dup2 copy on descriptor 3 has no close-on-exec, while both original ends keep it, so the
    // child inherits only that one.
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    const QByteArray program = QFile::encodeName(m_program);
    char descriptor[] = "3";
    char *argv[] = {const_cast<char *>(program.constData()), descriptor, nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (failed != 0) {
        ::close(pair[0]);
        throw Error(QStringLiteral("プラグインの補助プログラム \"%1\" を起動できません: %2")
                        .arg(m_program, Error::reason(failed)));
    }
    m_socket = pair[0];
    m_pid = pid;
    ++m_starts;
    // The table is sized to the remembered count; if reloading fails, exchange() throws and the
    // helper is stopped again.
    if (!m_loaded.isEmpty())
        exchange(Outgoing().add(int64_t(Request::Load)).add(m_loaded.size()).add(joinedPaths(m_loaded)));
}

void PluginHelper::stop(bool kill)
{
    if (m_socket >= 0)
        ::close(m_socket); // a healthy helper ends when its socket closes
    m_socket = -1;
    // Kill when asked, or when the helper did not end within kStopWaitMs; the blocking waitpid
    // then reaps it.
    if (m_pid > 0 && !(!kill && endsWithin(m_pid, kStopWaitMs))) {
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = -1;
}

Incoming PluginHelper::exchange(const Outgoing &request)
{
    Incoming answer;
    std::optional<Status> status = Status::Closed;
    if (send(m_socket, request))
        status = waitForAnswer(m_socket, answer, m_timeoutMs);
    if (status != Status::Ok) {
        // Stopping first leaves m_socket at -1, so the next call() starts a fresh helper.
        stop(true);
        throw Fault{!status                         ? Fault::Stopped
                    : *status == Status::TimedOut ? Fault::Silent
                    : *status == Status::Broken   ? Fault::Broken
                                                  : Fault::Died};
    }
    return answer;
}

Incoming PluginHelper::call(const Outgoing &request)
{
    if (m_socket < 0)
        start();
    return exchange(request);
}

bool PluginHelper::load(const QString &path)
{
    const Incoming answer = call(Outgoing().add(int64_t(Request::Load)).add(int64_t(INT_MAX)).add(joinedPaths({path})));
    const bool loaded = answer.blockAt(0).bytes() == "1";
    if (loaded)
        m_loaded << path;
    return loaded;
}

void PluginHelper::keepOnly(const QStringList &paths)
{
    if (paths == m_loaded)
        return;
    m_loaded = paths;
    restart();
}

void PluginHelper::unload()
{
    m_loaded.clear();
    if (m_socket < 0)
        return;
    const int limit = m_timeoutMs;
    // With the default 10000 ms this gives 1000 ms; the guard restores the limit even when call()
    // throws.
    m_timeoutMs = std::min(limit, kStopWaitMs);
    auto restore = qScopeGuard([&] { m_timeoutMs = limit; });
    call(Outgoing().add(int64_t(Request::Unload)));
}
