// A scripted debug adapter for the tests of the protocol client: it answers
// the requests a debug session makes as the engine does, and in the way its
// one argument asks:
//   plain    answers each request in one write
//   split    writes every message a few bytes at a time
//   events   an output event before every response
//   silent   never answers "evaluate" (nor a request it cannot read)
//   die      ends with status 3 when asked to step over
// Every request it reads is appended, one JSON a line, to the file named by
// FAKE_ADAPTER_LOG.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Set once in main from the first argument and read by every reply.
std::string g_mode;
// Responses and events share this one counter, starting at 1.
int g_sequence = 1;

void writeAll(const QByteArray &bytes)
{
    // Split mode writes 3 bytes at a time with 1 ms between writes, so the client's reads see
    // headers and bodies cut apart.
    if (g_mode == "split") {
        for (qsizetype at = 0; at < bytes.size(); at += 3) {
            (void)!::write(1, bytes.constData() + at, std::min<qsizetype>(3, bytes.size() - at));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return;
    }
    (void)!::write(1, bytes.constData(), bytes.size());
}

void send(QJsonObject message)
{
    // The number is added here so that every message, event or response, gets the next one.
    message.insert(QStringLiteral("seq"), g_sequence++);
    const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // The length counts the bytes of the compact UTF-8 JSON; an empty object "{}" is sent as
    // Content-Length: 2.
    writeAll("Content-Length: " + QByteArray::number(json.size()) + "\r\n\r\n" + json);
}

void event(const QString &name, const QJsonObject &body = {})
{
    send({{QStringLiteral("type"), QStringLiteral("event")}, {QStringLiteral("event"), name},
          {QStringLiteral("body"), body}});
}

void respond(const QJsonObject &request, const QJsonObject &body = {}, bool success = true,
             const QString &message = {})
{
    // In events mode an output event comes before each response, so a client must handle events
    // while it waits for an answer.
    if (g_mode == "events")
        event(QStringLiteral("output"), {{QStringLiteral("output"), QStringLiteral("before a response\n")}});
    // request_seq and command are copied from the request, so the client can match the answer to
    // what it sent.
    QJsonObject response{{QStringLiteral("type"), QStringLiteral("response")},
                         {QStringLiteral("request_seq"), request.value(QStringLiteral("seq"))},
                         {QStringLiteral("command"), request.value(QStringLiteral("command"))},
                         {QStringLiteral("success"), success},
                         {QStringLiteral("body"), body}};
    if (!message.isEmpty())
        response.insert(QStringLiteral("message"), message);
    send(response);
}

// Reads one framed message from standard input; empty at its end.
QByteArray readMessage()
{
    std::string header;
    char c;
    // The header is read one byte at a time up to the blank line; end of input inside it returns
    // empty.
    while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
        if (::read(0, &c, 1) != 1)
            return {};
        header += c;
    }
    const auto at = header.find("Content-Length:");
    // 15 is the length of "Content-Length:", and atol skips the space after it; with no such
    // header the length is 0.
    const long length = at == std::string::npos ? 0 : std::atol(header.c_str() + at + 15);
    QByteArray body(length, '\0');
    for (long got = 0; got < length;) {
        // A read may return fewer bytes than asked, so it loops; end of input or an error returns
        // empty.
        const ssize_t n = ::read(0, body.data() + got, length - got);
        if (n <= 0)
            return {};
        got += n;
    }
    return body;
}

void log(const QByteArray &json)
{
    // The file is opened and closed for each line, so each request is on disk as soon as it is
    // logged.
    if (const char *path = std::getenv("FAKE_ADAPTER_LOG"))
        if (FILE *file = std::fopen(path, "ab")) {
            std::fwrite(json.constData(), 1, json.size(), file);
            std::fputc('\n', file);
            std::fclose(file);
        }
}

QJsonObject stopped(const QString &reason)
{
    return {{QStringLiteral("reason"), reason}, {QStringLiteral("threadId"), 1}};
}

void answer(const QJsonObject &request)
{
    const QString command = request.value(QStringLiteral("command")).toString();
    const QJsonObject arguments = request.value(QStringLiteral("arguments")).toObject();
    // Initialize returns the one capability the session checks. Launch sends the initialized event
    // before its response, and configurationDone answers and then stops with reason "breakpoint".
    if (command == QLatin1String("initialize")) {
        respond(request, {{QStringLiteral("supportsConfigurationDoneRequest"), true}});
    } else if (command == QLatin1String("launch")) {
        event(QStringLiteral("initialized"));
        respond(request);
    } else if (command == QLatin1String("setBreakpoints")) {
        QJsonArray states;
        for (const QJsonValue &value : arguments.value(QStringLiteral("breakpoints")).toArray()) {
            const int line = value.toObject().value(QStringLiteral("line")).toInt();
            QJsonObject state{{QStringLiteral("line"), line}, {QStringLiteral("verified"), line <= 10}};
            if (line > 10)
                state.insert(QStringLiteral("message"), QStringLiteral("no line %1 in file").arg(line));
            states.append(state);
        }
        respond(request, {{QStringLiteral("breakpoints"), states}});
    } else if (command == QLatin1String("configurationDone")) {
        respond(request);
        event(QStringLiteral("stopped"), stopped(QStringLiteral("breakpoint")));
    } else if (command == QLatin1String("stackTrace")) {
        // A fixed two-frame stack, innermost first; no frame ids or references from the request
        // are checked.
        const QJsonObject inner{{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("関数")},
                                {QStringLiteral("source"), QJsonObject{{QStringLiteral("name"), QStringLiteral("サブ.adv")}}},
                                {QStringLiteral("line"), 4}, {QStringLiteral("column"), 0}};
        const QJsonObject outer{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QString()},
                                {QStringLiteral("source"), QJsonObject{{QStringLiteral("name"), QStringLiteral("main.adv")}}},
                                {QStringLiteral("line"), 2}, {QStringLiteral("column"), 0}};
        respond(request, {{QStringLiteral("stackFrames"), QJsonArray{inner, outer}}});
    } else if (command == QLatin1String("scopes")) {
        // One scope with reference 7, and variables returns 所持金 = 19 whatever reference it is
        // asked for.
        respond(request, {{QStringLiteral("scopes"),
                           QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("All Variables")},
                                                  {QStringLiteral("variablesReference"), 7}}}}});
    } else if (command == QLatin1String("variables")) {
        respond(request, {{QStringLiteral("variables"),
                           QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("所持金")},
                                                  {QStringLiteral("value"), QStringLiteral("19")},
                                                  {QStringLiteral("variablesReference"), 0}}}}});
    } else if (command == QLatin1String("evaluate")) {
        if (g_mode == "silent")
            return;
        respond(request, {{QStringLiteral("result"), arguments.value(QStringLiteral("expression")).toString()}});
    } else if (command == QLatin1String("next") && g_mode == "die") {
        // _Exit ends the process at once with status 3, leaving the step unanswered.
        std::_Exit(3);
    } else if (command == QLatin1String("next") || command == QLatin1String("stepIn")
               || command == QLatin1String("stepOut") || command == QLatin1String("continue")) {
        // Each step or continue is answered and then followed by a stopped event with reason
        // "step".
        respond(request);
        event(QStringLiteral("stopped"), stopped(QStringLiteral("step")));
    } else if (command == QLatin1String("disconnect")) {
        respond(request);
        // Exiting with status 0 after the answer gives the session an end code of 0.
        std::exit(0);
    } else if (!command.isEmpty()) {
        // Unknown commands fail with a message; an empty command, as from unreadable JSON, gets no
        // answer at all.
        respond(request, {}, false, QStringLiteral("unknown command"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // With no argument the mode is plain.
    g_mode = argc > 1 ? argv[1] : "plain";
    // Written to standard error so the session test can find it in the log the session passes on.
    std::fputs("fake adapter ready\n", stderr);
    for (;;) {
        const QByteArray json = readMessage();
        // A null message means input ended or broke off mid-message.
        if (json.isNull())
            break;
        log(json);
        answer(QJsonDocument::fromJson(json).object());
    }
    // Like the engine, it goes on when its input closes, until it is ended.
    for (;;)
        ::pause();
}
