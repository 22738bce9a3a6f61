#pragma once

#include "MessageFraming.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QProcess;
class QTimer;

// A client of a debug adapter that speaks the Debug Adapter Protocol on its
// standard input and output. Each request is answered through its callback
// exactly once: with the adapter's response, or as failed when no answer
// came within its time limit (adapters leave requests they cannot read
// unanswered) or the adapter ended first. Events become signals; what the
// adapter writes on standard error is its log.
namespace dap {

struct Response
{
    bool success = false;
    bool timedOut = false;
    QString message;   // why it failed
    QJsonObject body;
};

class AdapterClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeLimitMs = 5000;
    using Answer = std::function<void(const Response &)>;

    explicit AdapterClient(QObject *parent = nullptr);
    // Ends an adapter that is still running.
    ~AdapterClient() override;

    // Starts the adapter and waits until it runs; false, with the reason in
    // startError(), when it cannot start.
    bool start(const QString &program, const QStringList &arguments, const QString &workingFolder);
    QString startError() const { return m_startError; }
    bool isRunning() const;
    // The adapter's process id; 0 when it does not run.
    qint64 processId() const;

    // Sends a request; its answer comes later through onAnswer.
    void send(const QString &command, const QJsonObject &arguments, Answer onAnswer,
              int timeLimitMs = kDefaultTimeLimitMs);
    // Sends bytes as they are, framed, for a request the client could not
    // write itself (the tests' malformed requests).
    void sendRaw(const QByteArray &json);

    // Ends the adapter by its process id (it does not end when its input
    // closes) and waits for it; the ended signal follows.
    void kill();

signals:
    void eventReceived(const QString &event, const QJsonObject &body);
    void logReceived(const QByteArray &bytes);
    // The adapter's process ended: its exit status, or crashed when a signal
    // ended it.
    void ended(int exitStatus, bool crashed);

private:
    struct Pending
    {
        Answer answer;
        QTimer *timer;
    };

    void readOutput();
    void dispatch(const QByteArray &json);
    void answer(int sequence, const Response &response);
    void failAll(const QString &reason);
    void processEnded();

    QProcess *m_process = nullptr;
    FrameReader m_reader;
    std::map<int, Pending> m_pending;
    int m_nextSequence = 1;
    QString m_startError;
};

} // namespace dap
