#pragma once

#include "AdapterClient.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// One run of the game under the engine's debugger: the engine started as a
// debug adapter in the game folder, the breakpoints sent for every page,
// then stops, steps and the state of the game at each stop. Pages are named
// as the compiler header lists them, with "/" between folders, as the
// engine's debug symbols name them.
namespace debugging {

struct SourceBreakpoint
{
    int line = 0;        // from 1; a breakpoint without one is never sent
    QString condition;   // an expression of the language, "" for none

    friend bool operator==(const SourceBreakpoint &, const SourceBreakpoint &) = default;
};

// What the engine made of a breakpoint it was sent.
struct BreakpointState
{
    int line = 0;
    bool verified = false;
    QString reason;   // why it is not verified
};

struct Frame
{
    int id = 0;
    QString function;   // "" outside a function
    QString source;
    int line = 0;
};

struct Variable
{
    QString name;
    QString value;
};

struct Scope
{
    QString name;
    int reference = 0;   // the container setVariable names
    QList<Variable> variables;
};

// How the engine is started.
struct LaunchPlan
{
    QString engine;
    QStringList arguments;
    QString gameFolder;     // the engine's working folder, where the archive and its symbols lie
    QString sourceFolder;   // the compiler header's folder
    bool stopOnEntry = false;
};

class Session : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Starting, Running, Stopped };

    // How long the engine may take to answer a request, and to start
    // (its first answer comes after it has opened its window).
    static constexpr int kRequestLimitMs = 5000;
    static constexpr int kStartLimitMs = 15000;

    explicit Session(QObject *parent = nullptr);

    // Starts the engine with these breakpoints of each page. failed or
    // started follows.
    void start(const LaunchPlan &plan, const QMap<QString, QList<SourceBreakpoint>> &breakpoints);
    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Idle; }

    // Replaces the breakpoints of a page; sent at once while the engine runs.
    void setBreakpoints(const QString &source, const QList<SourceBreakpoint> &breakpoints);

    void resume();
    void stepOver();
    void stepIn();
    void stepOut();
    void pause();
    // Asks the engine to end and ends it by its process id when it does not
    // within a moment; ended follows.
    void stop();

    // While stopped: the call stack of the last stop, innermost first, and
    // the variables read for its innermost frame.
    QList<Frame> frames() const { return m_frames; }
    QList<Scope> scopes() const { return m_scopes; }

    using Result = std::function<void(bool ok, const QString &valueOrReason)>;
    // An expression of the language in the innermost frame (context "watch"
    // or "hover").
    void evaluate(const QString &expression, const QString &context, Result result);
    void setVariable(int scopeReference, const QString &name, const QString &value, Result result);

    dap::AdapterClient &client() { return m_client; }

signals:
    void started();
    void failed(const QString &reason);
    void breakpointsAnswered(const QString &source, const QList<debugging::BreakpointState> &states);
    // The game stopped there; frames() holds the call stack. The variables
    // come after it (variablesRead), so the place shows first.
    void stoppedAt(const QString &reason, const debugging::Frame &top);
    void variablesRead();
    void resumed();
    void log(const QByteArray &bytes);
    // The engine ended; how, in words for the author.
    void ended(const QString &how);

private:
    void sendBreakpoints(const QString &source);
    void configure();
    void onEvent(const QString &event, const QJsonObject &body);
    void onStopped(const QString &reason);
    void readScopes(int frameId, int stopNumber);
    void step(const QString &command);
    void fail(const QString &reason);
    void onEnded(int exitStatus, bool crashed);
    // Ends this run's engine after a grace time, unless it has ended and
    // another run started meanwhile.
    void killLater();

    dap::AdapterClient m_client;
    State m_state = State::Idle;
    LaunchPlan m_plan;
    QMap<QString, QList<SourceBreakpoint>> m_breakpoints;
    QList<Frame> m_frames;
    QList<Scope> m_scopes;
    int m_stopNumber = 0;   // answers about an earlier stop are dropped
    int m_runNumber = 0;
    bool m_stopping = false;
};

} // namespace debugging
