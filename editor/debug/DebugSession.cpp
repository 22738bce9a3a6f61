/*
 * Drives one debugging run of the engine through an AdapterClient and keeps what the editor shows.
 * start() sends initialize, then launch; configure() then sends each page's breakpoints and
 * configurationDone. The state goes from Idle to Starting to Running, then between Running and
 * Stopped on stop events and step commands. Each stop raises m_stopNumber and starts stackTrace,
 * scopes and variables requests whose answers are dropped once a newer stop, step or end has
 * raised it again; m_runNumber keeps a delayed kill from reaching a later run.
 */
#include "DebugSession.h"

#include <QJsonArray>
#include <QTimer>

#include <memory>
#include <utility>

namespace debugging {

namespace {

// The engine runs one thread of the game.
constexpr int kThread = 1;
// Frames asked for at each stop; deeper frames are not fetched.
constexpr int kStackLevels = 64;
// After disconnect or its own "terminated" the engine has this long to end
// by itself before it is ended.
constexpr int kEndGraceMs = 1000;

QJsonObject threadArguments()
{
    return {{QStringLiteral("threadId"), kThread}};
}

QJsonArray breakpointsJson(const QList<SourceBreakpoint> &breakpoints)
{
    QJsonArray array;
    for (const SourceBreakpoint &breakpoint : breakpoints) {
        QJsonObject object{{QStringLiteral("line"), breakpoint.line}};
        // Conditions are trimmed; one of only blanks is left out, so the breakpoint is sent
        // without a condition.
        if (!breakpoint.condition.trimmed().isEmpty())
            object.insert(QStringLiteral("condition"), breakpoint.condition.trimmed());
        array.append(object);
    }
    return array;
}

// The engine crashes on a breakpoint without a line: none leaves here.
QList<SourceBreakpoint> sendable(const QList<SourceBreakpoint> &breakpoints)
{
    QList<SourceBreakpoint> kept;
    for (const SourceBreakpoint &breakpoint : breakpoints)
        if (breakpoint.line >= 1)
            kept.append(breakpoint);
    return kept;
}

Frame frameOf(const QJsonObject &object)
{
    // Missing fields read as 0 or empty text; a frame without a source gets an empty source name.
    return {object.value(QStringLiteral("id")).toInt(), object.value(QStringLiteral("name")).toString(),
            object.value(QStringLiteral("source")).toObject().value(QStringLiteral("name")).toString(),
            object.value(QStringLiteral("line")).toInt()};
}

} // namespace

Session::Session(QObject *parent)
    : QObject(parent)
{
    connect(&m_client, &dap::AdapterClient::eventReceived, this, &Session::onEvent);
    connect(&m_client, &dap::AdapterClient::logReceived, this, &Session::log);
    connect(&m_client, &dap::AdapterClient::ended, this, &Session::onEnded);
}

void Session::start(const LaunchPlan &plan, const QMap<QString, QList<SourceBreakpoint>> &breakpoints)
{
    // A start while a run is active is ignored; it does not restart the run.
    if (isActive())
        return;
    m_plan = plan;
    m_breakpoints = breakpoints;
    // Clearing frames and scopes and raising m_runNumber before launching keeps results and
    // delayed kills of an earlier run from reaching this one.
    m_frames.clear();
    m_scopes.clear();
    m_stopping = false;
    ++m_runNumber;
    m_state = State::Starting;
    // On a failed start the state returns to Idle and failed is emitted; the client has
    // disconnected the process, so no ended follows.
    if (!m_client.start(plan.engine, plan.arguments, plan.gameFolder)) {
        m_state = State::Idle;
        emit failed(QStringLiteral("デバッグ用のエンジン \"%1\" を起動できません: %2")
                        .arg(plan.engine, m_client.startError()));
        return;
    }
    // Lines and columns are declared 1-based, matching the lines of SourceBreakpoint, which
    // sendable() keeps at 1 or above.
    const QJsonObject initialize{{QStringLiteral("clientID"), QStringLiteral("vesk")},
                                 {QStringLiteral("clientName"), QStringLiteral("VESK")},
                                 {QStringLiteral("adapterID"), QStringLiteral("xsystem35")},
                                 {QStringLiteral("linesStartAt1"), true},
                                 {QStringLiteral("columnsStartAt1"), true},
                                 {QStringLiteral("pathFormat"), QStringLiteral("path")}};
    m_client.send(
        QStringLiteral("initialize"), initialize,
        [this](const dap::Response &response) {
            // A failed initialize makes fail() end the engine, and launch is never sent.
            if (!response.success)
                return fail(response.message);
            const QJsonObject launch{{QStringLiteral("srcDir"), m_plan.sourceFolder},
                                     {QStringLiteral("stopOnEntry"), m_plan.stopOnEntry},
                                     {QStringLiteral("noDebug"), false}};
            // The engine says "initialized" before it answers the launch; the
            // breakpoints wait for the answer, which says whether the debug
            // symbols loaded.
            m_client.send(
                QStringLiteral("launch"), launch,
                [this](const dap::Response &launched) {
                    if (!launched.success)
                        return fail(QStringLiteral("エンジンがゲームを開始できません: %1").arg(launched.message));
                    configure();
                },
                kStartLimitMs);
        },
        kStartLimitMs);
}

// Breakpoints go out before configurationDone, so they are set before the game runs; the state
// becomes Running before started is emitted, so breakpoints changed meanwhile reach the engine at
// once.
void Session::configure()
{
    for (auto it = m_breakpoints.cbegin(); it != m_breakpoints.cend(); ++it)
        sendBreakpoints(it.key());
    m_state = State::Running;
    m_client.send(QStringLiteral("configurationDone"), {}, [this](const dap::Response &response) {
        if (!response.success)
            return fail(response.message);
        emit started();
    });
}

void Session::setBreakpoints(const QString &source, const QList<SourceBreakpoint> &breakpoints)
{
    // Stored in any state: while Starting they are sent by configure(); while Idle they wait until
    // the next start(), which replaces the whole map; only a Running or Stopped session sends them
    // now.
    m_breakpoints.insert(source, breakpoints);
    if (m_state == State::Running || m_state == State::Stopped)
        sendBreakpoints(source);
}

void Session::sendBreakpoints(const QString &source)
{
    // Breakpoints with a line below 1 are dropped before sending, and this same filtered list is
    // captured so answers line up with what was sent.
    const QList<SourceBreakpoint> breakpoints = sendable(m_breakpoints.value(source));
    const QJsonObject arguments{{QStringLiteral("source"), QJsonObject{{QStringLiteral("name"), source}}},
                                {QStringLiteral("breakpoints"), breakpointsJson(breakpoints)}};
    m_client.send(QStringLiteral("setBreakpoints"), arguments, [this, source, breakpoints](const dap::Response &response) {
        QList<BreakpointState> states;
        const QJsonArray answered = response.body.value(QStringLiteral("breakpoints")).toArray();
        // One state per sent breakpoint, by position; when the request failed or the answer has
        // too few entries, the state is unverified with the response's message as reason, e.g. two
        // sent and one answered leaves the second unverified.
        for (qsizetype i = 0; i < breakpoints.size(); ++i) {
            const QJsonObject object = answered.at(i).toObject();
            BreakpointState state{breakpoints[i].line, false, response.message};
            if (response.success && !object.isEmpty()) {
                state.verified = object.value(QStringLiteral("verified")).toBool();
                state.reason = object.value(QStringLiteral("message")).toString();
            }
            states.append(state);
        }
        emit breakpointsAnswered(source, states);
    });
}

void Session::onEvent(const QString &event, const QJsonObject &body)
{
    if (event == QLatin1String("stopped")) {
        // Only these four events are handled; any other is ignored.
        onStopped(body.value(QStringLiteral("reason")).toString());
    } else if (event == QLatin1String("continued")) {
        m_state = State::Running;
        emit resumed();
    } else if (event == QLatin1String("output")) {
        // Output text is passed on as UTF-8 bytes, the same form as the adapter's standard-error
        // log.
        emit log(body.value(QStringLiteral("output")).toString().toUtf8());
    } else if (event == QLatin1String("terminated")) {
        // The game has ended, but the engine may not.
        killLater();
    }
}

void Session::onStopped(const QString &reason)
{
    m_state = State::Stopped;
    // The stop number taken here tags the stack and scope answers; any later stop, step or end
    // raises it and makes those answers stale.
    const int stop = ++m_stopNumber;
    const QJsonObject arguments{{QStringLiteral("threadId"), kThread},
                                {QStringLiteral("startFrame"), 0},
                                {QStringLiteral("levels"), kStackLevels}};
    m_client.send(QStringLiteral("stackTrace"), arguments, [this, reason, stop](const dap::Response &response) {
        if (stop != m_stopNumber)
            return;
        m_frames.clear();
        for (const QJsonValue &frame : response.body.value(QStringLiteral("stackFrames")).toArray())
            m_frames.append(frameOf(frame.toObject()));
        // stoppedAt gets the top frame, or a default Frame when the trace came back empty, in
        // which case no scopes are read.
        emit stoppedAt(reason, m_frames.value(0));
        if (!m_frames.isEmpty())
            readScopes(m_frames.first().id, stop);
    });
}

void Session::readScopes(int frameId, int stop)
{
    m_client.send(QStringLiteral("scopes"), {{QStringLiteral("frameId"), frameId}},
                  [this, stop](const dap::Response &response) {
        if (stop != m_stopNumber)
            return;
        // The scope list and the count of outstanding variables requests are shared by all
        // callbacks, since each answer arrives on its own.
        auto read = std::make_shared<QList<Scope>>();
        for (const QJsonValue &value : response.body.value(QStringLiteral("scopes")).toArray()) {
            const QJsonObject scope = value.toObject();
            read->append({scope.value(QStringLiteral("name")).toString(),
                          scope.value(QStringLiteral("variablesReference")).toInt(), {}});
        }
        auto waiting = std::make_shared<int>(int(read->size()));
        // With no scopes no variables answer will come, so old scopes are cleared and
        // variablesRead is emitted now.
        if (*waiting == 0) {
            m_scopes.clear();
            emit variablesRead();
        }
        for (qsizetype i = 0; i < read->size(); ++i) {
            m_client.send(QStringLiteral("variables"), {{QStringLiteral("variablesReference"), (*read)[i].reference}},
                          [this, stop, read, waiting, i](const dap::Response &variables) {
                for (const QJsonValue &value : variables.body.value(QStringLiteral("variables")).toArray()) {
                    const QJsonObject variable = value.toObject();
                    (*read)[i].variables.append({variable.value(QStringLiteral("name")).toString(),
                                                 variable.value(QStringLiteral("value")).toString()});
                }
                // The count drops even for a stale stop, so m_scopes is replaced only by the last
                // answer and only while the stop is current; e.g. with 3 scopes the first two
                // answers return and the third publishes. A failed variables request leaves its
                // scope empty.
                if (--*waiting > 0 || stop != m_stopNumber)
                    return;
                m_scopes = *read;
                emit variablesRead();
            });
        }
    });
}

void Session::step(const QString &command)
{
    // Steps apply only to a stopped session; in any other state they are ignored.
    if (m_state != State::Stopped)
        return;
    // State and stop number change before the request, so the editor shows running at once and
    // answers for the old stop are discarded; a failed step is only logged, and the state stays
    // Running.
    m_state = State::Running;
    ++m_stopNumber;
    emit resumed();
    m_client.send(command, threadArguments(), [this, command](const dap::Response &response) {
        if (!response.success)
            emit log(QStringLiteral("%1: %2\n").arg(command, response.message).toUtf8());
    });
}

void Session::resume()
{
    step(QStringLiteral("continue"));
}

void Session::stepOver()
{
    step(QStringLiteral("next"));
}

void Session::stepIn()
{
    step(QStringLiteral("stepIn"));
}

void Session::stepOut()
{
    step(QStringLiteral("stepOut"));
}

void Session::pause()
{
    // Pause goes out only while running, with no callback; the stop event that follows does the
    // rest.
    if (m_state == State::Running)
        m_client.send(QStringLiteral("pause"), threadArguments(), {});
}

void Session::stop()
{
    // A stop already under way is not repeated. The disconnect has only the grace period to be
    // answered; whether it answers or times out, killLater() gives the engine another grace period
    // before ending it.
    if (!isActive() || m_stopping)
        return;
    m_stopping = true;
    m_client.send(
        QStringLiteral("disconnect"), {{QStringLiteral("terminateDebuggee"), true}},
        [this](const dap::Response &) { killLater(); },
        kEndGraceMs);
}

void Session::evaluate(const QString &expression, const QString &context, Result result)
{
    QJsonObject arguments{{QStringLiteral("expression"), expression}, {QStringLiteral("context"), context}};
    // Expressions are evaluated in the top frame when there is one, otherwise without a frameId.
    if (!m_frames.isEmpty())
        arguments.insert(QStringLiteral("frameId"), m_frames.first().id);
    m_client.send(QStringLiteral("evaluate"), arguments, [result](const dap::Response &response) {
        // result gets the value on success, or the failure message.
        result(response.success, response.success ? response.body.value(QStringLiteral("result")).toString()
                                                  : response.message);
    });
}

void Session::setVariable(int scopeReference, const QString &name, const QString &value, Result result)
{
    const QJsonObject arguments{{QStringLiteral("variablesReference"), scopeReference},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("value"), value}};
    m_client.send(QStringLiteral("setVariable"), arguments,
                  [this, scopeReference, name, result](const dap::Response &response) {
        if (!response.success)
            return result(false, response.message);
        const QString now = response.body.value(QStringLiteral("value")).toString();
        // On success the cached variable of that name in that scope takes the value from the
        // response, and result gets the same value.
        for (Scope &scope : m_scopes)
            if (scope.reference == scopeReference)
                for (Variable &variable : scope.variables)
                    if (variable.name == name)
                        variable.value = now;
        result(true, now);
    });
}

void Session::killLater()
{
    // The captured run number makes the timer do nothing if a new run has started since; the
    // client's kill() itself does nothing when the engine has already ended.
    QTimer::singleShot(kEndGraceMs, this, [this, run = m_runNumber] {
        if (run == m_runNumber)
            m_client.kill();
    });
}

void Session::fail(const QString &reason)
{
    // Failures once the session is Idle are ignored, so a late answer cannot report a second
    // failure.
    if (m_state == State::Idle)
        return;
    emit failed(reason);
    // m_stopping marks the coming end as asked for, so a crash caused by the kill is reported as a
    // stop.
    m_stopping = true;
    m_client.kill();
}

void Session::onEnded(int exitStatus, bool crashed)
{
    m_state = State::Idle;
    m_frames.clear();
    m_scopes.clear();
    // Raising the stop number makes answers still in flight for the last stop stale.
    ++m_stopNumber;
    // m_stopping is reset for the next run in every case; an end that was asked for and came by a
    // signal is reported as stopped, any other end with the exit code or signal number the client
    // gives.
    if (std::exchange(m_stopping, false) && crashed)
        return emit ended(QStringLiteral("デバッグを停止しました"));
    emit ended(crashed ? QStringLiteral("エンジンが異常終了しました (シグナル %1)").arg(exitStatus)
                       : QStringLiteral("エンジンが終了しました (終了コード %1)").arg(exitStatus));
}

} // namespace debugging
