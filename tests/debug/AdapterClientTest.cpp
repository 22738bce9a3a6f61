/*
 * Tests the debug protocol client: the frame reader that cuts a byte stream into message bodies,
 * and a whole Session driven against the fake adapter program in each of its modes. FakeSession
 * sets the adapter's request log through the environment, connects each Session signal it watches
 * to a field it fills, and starts the session in its constructor. The tests then wait on those
 * fields with waitUntil and check them and the requests the adapter logged. Other tests cover a
 * request that times out, an adapter that dies mid-session, the adapter process being gone once
 * the client is destroyed, and a program that cannot start.
 */
#include "AdapterClient.h"
#include "DebugSession.h"
#include "MessageFraming.h"
#include "TestEnvironment.h"
#include "Waiting.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using debugging::Session;

namespace {

// FAKE_ADAPTER comes from the build and names the fake adapter program that every test here
// starts.
const QString kFakeAdapter = QStringLiteral(FAKE_ADAPTER);

// The requests the fake adapter read, in order.
QList<QJsonObject> requestsIn(const QString &log)
{
    QList<QJsonObject> requests;
    // The adapter appends one JSON request per line, so the empty piece after the last newline is
    // skipped.
    for (const QByteArray &line : testenv::readFile(log).split('\n'))
        if (!line.isEmpty())
            requests.append(QJsonDocument::fromJson(line).object());
    return requests;
}

// A session with the fake adapter in one of its modes, and what it told.
struct FakeSession
{
    QString log;
    Session session;
    // One entry per breakpointsAnswered signal: the source, and the adapter's verdict on each
    // breakpoint that was sent.
    QList<QPair<QString, QList<debugging::BreakpointState>>> answered;
    QList<debugging::Frame> stops;
    int variableReads = 0;
    QString ended, failed;
    // Bytes the session passes on through its log signal; the test expects the adapter's standard
    // error line "fake adapter ready" to arrive here.
    QByteArray engineLog;

    explicit FakeSession(const char *mode)
    {
        // A fresh folder per session, so the log holds only this session's requests; the variable
        // is set before start so the adapter the session starts can read it.
        log = testenv::freshFolder(QStringLiteral("fake")) + QStringLiteral("/requests.log");
        qputenv("FAKE_ADAPTER_LOG", log.toLocal8Bit());
        QObject::connect(&session, &Session::breakpointsAnswered, [this](const QString &source, const auto &states) {
            answered.append({source, states});
        });
        QObject::connect(&session, &Session::stoppedAt,
                         [this](const QString &, const debugging::Frame &top) { stops.append(top); });
        QObject::connect(&session, &Session::variablesRead, [this] { ++variableReads; });
        QObject::connect(&session, &Session::ended, [this](const QString &how) { ended = how; });
        QObject::connect(&session, &Session::failed, [this](const QString &why) { failed = why; });
        QObject::connect(&session, &Session::log, [this](const QByteArray &bytes) { engineLog += bytes; });
        debugging::LaunchPlan plan{kFakeAdapter, {QString::fromLatin1(mode)}, testenv::home(), QStringLiteral("/src"), false};
        session.start(plan, {{QStringLiteral("main.adv"), {{3, {}}, {0, {}}, {12, QStringLiteral("所持金 = 19")}}}});
    }
};

} // namespace

TEST(MessageFraming, HandsOutWholeMessagesHoweverTheBytesArrive)
{
    const QByteArray first = dap::frame(R"({"a":"あ"})");
    const QByteArray second = "Content-Type: x\r\nContent-Length: 2\r\n\r\n{}";
    const QByteArray stream = first + "X-Nothing: 1\r\n\r\n" + second;
    // Pieces of 1, 2 and 7 bytes, then the whole stream, make the reader join headers and bodies
    // split anywhere. The block with only an X-Nothing header and no Content-Length must yield no
    // body, so exactly two bodies come out.
    for (int piece : {1, 2, 7, int(stream.size())}) {
        dap::FrameReader reader;
        QList<QByteArray> bodies;
        for (qsizetype at = 0; at < stream.size(); at += piece)
            bodies += reader.take(stream.mid(at, piece));
        EXPECT_EQ(bodies, (QList<QByteArray>{R"({"a":"あ"})", "{}"})) << "pieces of " << piece;
    }
}

// A whole session against the fake adapter, whose answers come in one
// piece, a few bytes at a time, or with events between them.
class FakeSessionRun : public testing::TestWithParam<const char *>
{
};

TEST_P(FakeSessionRun, StartsStopsStepsAndEnds)
{
    FakeSession fake(GetParam());
    // The fake adapter stops right after configurationDone; one variables read means the session
    // has also fetched the stack and scopes.
    ASSERT_TRUE(waitUntil([&] { return fake.variableReads == 1; })) << fake.failed.toStdString();
    EXPECT_TRUE(fake.failed.isEmpty());
    EXPECT_EQ(fake.session.state(), Session::State::Stopped);
    EXPECT_TRUE(fake.engineLog.contains("fake adapter ready"));

    // The breakpoint without a line was never sent; the others were, with
    // the engine's verdict on each.
    ASSERT_EQ(fake.answered.size(), 1);
    EXPECT_EQ(fake.answered[0].first, QStringLiteral("main.adv"));
    const auto &states = fake.answered[0].second;
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(states[0].verified);
    EXPECT_FALSE(states[1].verified);
    EXPECT_EQ(states[1].reason, QStringLiteral("no line 12 in file"));
    bool sentBreakpoints = false;
    for (const QJsonObject &request : requestsIn(fake.log))
        if (request.value(QStringLiteral("command")).toString() == QLatin1String("setBreakpoints")) {
            sentBreakpoints = true;
            const QJsonObject arguments = request.value(QStringLiteral("arguments")).toObject();
            EXPECT_EQ(arguments.value(QStringLiteral("source")).toObject().value(QStringLiteral("name")).toString(),
                      QStringLiteral("main.adv"));
            for (const QJsonValue &breakpoint : arguments.value(QStringLiteral("breakpoints")).toArray())
                EXPECT_GE(breakpoint.toObject().value(QStringLiteral("line")).toInt(), 1);
        }
    EXPECT_TRUE(sentBreakpoints);

    ASSERT_EQ(fake.stops.size(), 1);
    // These are the inner frame of the fixed two-frame stack the fake adapter returns, so frames()
    // holds both.
    EXPECT_EQ(fake.stops[0].source, QStringLiteral("サブ.adv"));
    EXPECT_EQ(fake.stops[0].line, 4);
    EXPECT_EQ(fake.stops[0].function, QStringLiteral("関数"));
    EXPECT_EQ(fake.session.frames().size(), 2);
    ASSERT_EQ(fake.session.scopes().size(), 1);
    EXPECT_EQ(fake.session.scopes()[0].variables.value(0).name, QStringLiteral("所持金"));
    EXPECT_EQ(fake.session.scopes()[0].variables.value(0).value, QStringLiteral("19"));

    fake.session.stepOver();
    // The state is Running as soon as the step is sent, before the adapter answers; its response
    // and stopped event then bring the second variables read.
    EXPECT_EQ(fake.session.state(), Session::State::Running);
    ASSERT_TRUE(waitUntil([&] { return fake.variableReads == 2; }));
    EXPECT_EQ(fake.stops.size(), 2);

    std::optional<QString> evaluated;
    fake.session.evaluate(QStringLiteral("所持金 + 1"), QStringLiteral("watch"),
                          [&](bool ok, const QString &value) { evaluated = ok ? value : QString(); });
    ASSERT_TRUE(waitUntil([&] { return evaluated.has_value(); }));
    // The fake adapter's evaluate echoes the expression, so the result equals the input text.
    EXPECT_EQ(*evaluated, QStringLiteral("所持金 + 1"));

    fake.session.stop();
    ASSERT_TRUE(waitUntil([&] { return !fake.ended.isEmpty(); }));
    // The adapter exits with status 0 after answering disconnect, and the ended text carries that
    // code.
    EXPECT_EQ(fake.ended, QStringLiteral("エンジンが終了しました (終了コード 0)"));
    EXPECT_FALSE(fake.session.isActive());
}

// Each mode of the fake adapter runs the whole session test.
INSTANTIATE_TEST_SUITE_P(Modes, FakeSessionRun, testing::Values("plain", "split", "events"));

TEST(AdapterClient, ARequestLeftUnansweredTimesOutAndTheClientGoesOn)
{
    qputenv("FAKE_ADAPTER_LOG", QByteArray());
    dap::AdapterClient client;
    ASSERT_TRUE(client.start(kFakeAdapter, {QStringLiteral("silent")}, testenv::home()));
    // A request it cannot read and one it never answers.
    client.sendRaw("{\"seq\": 1, \"type\": \"request\"");
    std::optional<dap::Response> unanswered, answered;
    // The last argument gives this request its own timeout; silent mode never answers evaluate, so
    // only the timeout can end it.
    client.send(QStringLiteral("evaluate"), {{QStringLiteral("expression"), QStringLiteral("1")}},
                [&](const dap::Response &response) { unanswered = response; }, 300);
    // Sent after the unanswered one and still answered, so a pending request does not hold up
    // later ones.
    client.send(QStringLiteral("initialize"), {}, [&](const dap::Response &response) { answered = response; });
    ASSERT_TRUE(waitUntil([&] { return unanswered && answered; }));
    EXPECT_TRUE(unanswered->timedOut);
    EXPECT_FALSE(unanswered->success);
    EXPECT_FALSE(unanswered->message.isEmpty());
    EXPECT_TRUE(answered->success);
    EXPECT_TRUE(answered->body.value(QStringLiteral("supportsConfigurationDoneRequest")).toBool());
}

TEST(AdapterClient, AnAdapterThatDiesFailsWhatWaitsAndEndsTheSession)
{
    // In die mode the adapter exits with status 3 on "next" without answering, so both the step
    // and the evaluate still waiting must fail and the session must end.
    FakeSession fake("die");
    ASSERT_TRUE(waitUntil([&] { return fake.variableReads == 1; }));
    std::optional<QString> evaluated;
    fake.session.stepOver();
    fake.session.evaluate(QStringLiteral("1"), QStringLiteral("watch"), [&](bool ok, const QString &why) {
        evaluated = ok ? QString() : why;
    });
    ASSERT_TRUE(waitUntil([&] { return !fake.ended.isEmpty() && evaluated; }));
    EXPECT_EQ(fake.ended, QStringLiteral("エンジンが終了しました (終了コード 3)"));
    EXPECT_EQ(*evaluated, QStringLiteral("エンジンが終了しました"));
    EXPECT_FALSE(fake.session.isActive());
    // A new session starts after it.
    fake.variableReads = 0;
    // The same Session object is reused, with no breakpoints, after the adapter died.
    fake.session.start({kFakeAdapter, {QStringLiteral("plain")}, testenv::home(), QStringLiteral("/src"), false}, {});
    EXPECT_TRUE(waitUntil([&] { return fake.variableReads == 1; }));
}

// kill with signal 0 only tests whether the process exists. The fake adapter never exits on its
// own when its input closes, so the client's destructor must end it and also wait for it, because
// a process not yet waited for still exists.
TEST(AdapterClient, EndsAnAdapterThatOutlivesItsInput)
{
    qint64 adapter = 0;
    {
        dap::AdapterClient client;
        ASSERT_TRUE(client.start(kFakeAdapter, {QStringLiteral("plain")}, testenv::home()));
        adapter = client.processId();
        ASSERT_GT(adapter, 0);
        EXPECT_EQ(::kill(pid_t(adapter), 0), 0);
    }
    // Gone, and reaped: no process of that id is left.
    EXPECT_NE(::kill(pid_t(adapter), 0), 0);
}

TEST(AdapterClient, AProgramThatCannotStartSaysWhy)
{
    Session session;
    QString failed;
    QObject::connect(&session, &Session::failed, [&](const QString &why) { failed = why; });
    session.start({testenv::home() + QStringLiteral("/no-engine"), {}, testenv::home(), {}, false}, {});
    // No wait comes first, so the failure must be reported before start returns.
    EXPECT_TRUE(failed.startsWith(QStringLiteral("デバッグ用のエンジン \""))) << failed.toStdString();
    EXPECT_FALSE(session.isActive());
}
