/*
 * Runs a debug adapter as a child process and exchanges framed JSON messages with it. start()
 * launches the process and resets the frame reader; send() numbers each request, keeps its
 * callback and a single-shot timer in m_pending, and writes the framed request. readOutput()
 * splits standard output into messages, which dispatch() turns into event signals or answers.
 * answer() removes the pending entry before calling back, so a timeout, a late response and the
 * process's end find at most one entry to answer.
 */
#include "AdapterClient.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

namespace dap {

namespace {

// How long start() waits for the process to run, and how long a kill waits for it to end.
constexpr int kStartLimitMs = 5000;
constexpr int kKillWaitMs = 2000;

} // namespace

AdapterClient::AdapterClient(QObject *parent)
    : QObject(parent)
{
}

AdapterClient::~AdapterClient()
{
    if (m_process) {
        // Signals are cut first so the dying process cannot call back into this half-destroyed
        // object.
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(kKillWaitMs);
        }
    }
    // Request timers have no parent, so unanswered ones are deleted here; their callbacks are not
    // called.
    for (auto &[sequence, pending] : m_pending)
        delete pending.timer;
}

bool AdapterClient::start(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    // Any earlier process is replaced and the frame reader starts fresh, so bytes left from the
    // old stream cannot join the new one.
    delete m_process;
    m_process = new QProcess(this);
    m_reader = FrameReader();
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setWorkingDirectory(workingFolder);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &AdapterClient::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { emit logReceived(m_process->readAllStandardError()); });
    connect(m_process, &QProcess::finished, this, &AdapterClient::processEnded);
    m_process->start();
    // On failure the reason is kept for startError() and the process's signals are disconnected,
    // so it reports nothing later.
    if (!m_process->waitForStarted(kStartLimitMs)) {
        m_startError = m_process->errorString();
        m_process->disconnect(this);
        return false;
    }
    return true;
}

bool AdapterClient::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 AdapterClient::processId() const
{
    return isRunning() ? m_process->processId() : 0;
}

void AdapterClient::send(const QString &command, const QJsonObject &arguments, Answer onAnswer, int timeLimitMs)
{
    // Sequence numbers start at 1 and rise with each request, including ones sent while the
    // adapter is down.
    const int sequence = m_nextSequence++;
    // The timer has no parent: answer() schedules its deletion, or the destructor deletes it.
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, sequence, command] {
        answer(sequence, {false, true, QStringLiteral("エンジンから %1 への応答がありません").arg(command), {}});
    });
    m_pending.emplace(sequence, Pending{std::move(onAnswer), timer});
    // Here the timer is never started; the failure is answered on a later event-loop turn, so the
    // callback never runs inside send() itself.
    if (!isRunning()) {
        // Answered later all the same, as every request is.
        QTimer::singleShot(0, this, [this, sequence] {
            answer(sequence, {false, false, QStringLiteral("エンジンが動いていません"), {}});
        });
        return;
    }
    QJsonObject request{{QStringLiteral("seq"), sequence},
                        {QStringLiteral("type"), QStringLiteral("request")},
                        {QStringLiteral("command"), command}};
    if (!arguments.isEmpty())
        request.insert(QStringLiteral("arguments"), arguments);
    timer->start(timeLimitMs);
    m_process->write(frame(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}

void AdapterClient::sendRaw(const QByteArray &json)
{
    if (isRunning())
        m_process->write(frame(json));
}

void AdapterClient::kill()
{
    if (!isRunning())
        return;
    m_process->kill();
    m_process->waitForFinished(kKillWaitMs);
}

void AdapterClient::readOutput()
{
    for (const QByteArray &json : m_reader.take(m_process->readAllStandardOutput()))
        dispatch(json);
}

void AdapterClient::dispatch(const QByteArray &json)
{
    const QJsonObject message = QJsonDocument::fromJson(json).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("event")) {
        emit eventReceived(message.value(QStringLiteral("event")).toString(),
                           message.value(QStringLiteral("body")).toObject());
    } else if (type == QLatin1String("response")) {
        // A response is matched to its request by request_seq; a missing number reads as 0, which
        // no request has, so such a response is dropped like an unknown one.
        answer(message.value(QStringLiteral("request_seq")).toInt(),
               {message.value(QStringLiteral("success")).toBool(), false,
                message.value(QStringLiteral("message")).toString(), message.value(QStringLiteral("body")).toObject()});
    }
}

void AdapterClient::answer(int sequence, const Response &response)
{
    const auto found = m_pending.find(sequence);
    if (found == m_pending.end())
        return;   // answered already, or timed out before the answer came
    // The entry is moved out and erased before the callback runs, so a callback that sends
    // requests or fails all others cannot meet it again.
    Pending pending = std::move(found->second);
    m_pending.erase(found);
    pending.timer->deleteLater();
    if (pending.answer)
        pending.answer(response);
}

void AdapterClient::failAll(const QString &reason)
{
    // Each answer() erases the first entry, so the loop ends once every pending request has
    // failed.
    while (!m_pending.empty())
        answer(m_pending.begin()->first, {false, false, reason, {}});
}

void AdapterClient::processEnded()
{
    // What it wrote before it ended still counts.
    readOutput();
    // Pending requests are all failed before ended is emitted.
    failAll(QStringLiteral("エンジンが終了しました"));
    emit ended(m_process->exitCode(), m_process->exitStatus() == QProcess::CrashExit);
}

} // namespace dap
