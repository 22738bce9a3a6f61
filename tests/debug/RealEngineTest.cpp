// A debug session with the open SDL2 engine's build for tests; skipped
// where it is not there.
#include "Codec.h"
#include "DebugEngine.h"
#include "DebugSession.h"
#include "HeaderFile.h"
#include "TestEnvironment.h"
#include "Waiting.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using debugging::Frame;
using debugging::Session;

namespace {

// The test is skipped when this font is missing; its path reaches the engine through
// adapterArguments.
const QString kFont = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");

// Two pages that run to their end without waiting for a key: the first
// counts in a loop and calls the second, which calls a function.
const QString kMain = QStringLiteral("!所持金:0!\r\n"
                                     "!回数:0! !N:0!\r\n"
                                     "<回数, 1, 20, 1, 1:\r\n"
                                     "!所持金 +: 1!\r\n"
                                     ">\r\n"
                                     "%#サブ.adv:\r\n"
                                     "*末尾:\r\n"
                                     "@末尾:\r\n");
const QString kSub = QStringLiteral("!所持金 +: 100!\r\n"
                                    "~加算 5:\r\n"
                                    "!所持金 +: 1!\r\n"
                                    "%0:\r\n"
                                    "**加算 N:\r\n"
                                    "!所持金 +: N!\r\n"
                                    "~0, 0:\r\n");

QString engine()
{
    // VESK_TEST_ENGINE_SDL2 overrides the build's engine path; an empty result, when the engine
    // has no debugger, makes the test skip.
    const QString build = qEnvironmentVariable("VESK_TEST_ENGINE_SDL2", QStringLiteral(ENGINE_SDL2_BUILD));
    return debugengine::hasDebugger(build) ? build : QString();
}

// The project built with the open kit: its game folder holds the archive
// and the debug symbols.
struct BuiltProject
{
    // Each BuiltProject gets a fresh folder, so a build never reuses an earlier run's objects or
    // archive.
    QString folder = testenv::freshFolder(QStringLiteral("デバッグ"));
    QString game = folder + QStringLiteral("/game");
    QString errors;

    bool build()
    {
        QDir().mkpath(game);
        QDir().mkpath(folder + QStringLiteral("/obj"));
        const QStringList pages{QStringLiteral("main.adv"), QStringLiteral("サブ.adv")};
        // COMP.HED lists the page sources and LINK.HED the compiled .sco files. DIR.HED points the
        // tools at those headers, the source and object folders, and the archive to write into
        // game.
        header::writeLines(folder + QStringLiteral("/COMP.HED"), header::compilerHeaderLines(pages));
        header::writeLines(folder + QStringLiteral("/obj/LINK.HED"),
                           header::linkerHeaderLines({QStringLiteral("main.sco"), QStringLiteral("サブ.sco")}));
        header::writeLines(folder + QStringLiteral("/DIR.HED"),
                           header::dirHedLines({QStringLiteral("test"), folder + QStringLiteral("/COMP.HED"),
                                                folder + QStringLiteral("/"), folder + QStringLiteral("/obj/"),
                                                folder + QStringLiteral("/obj/LINK.HED"), folder + QStringLiteral("/obj/"),
                                                game + QStringLiteral("/TESTSA.ALD")}));
        // The pages are stored as code page 932 bytes, not UTF-8.
        testenv::writeFile(folder + QStringLiteral("/main.adv"), cp932::encode(kMain));
        testenv::writeFile(folder + QStringLiteral("/サブ.adv"), cp932::encode(kSub));
        // Compile must run before link, both given DIR.HED; a nonzero exit stops the build with
        // that tool's standard error in errors.
        for (const char *tool : {"vesk-compile", "vesk-link"}) {
            QProcess process;
            process.setWorkingDirectory(folder);
            process.start(QStringLiteral(VESK_BIN_DIR "/") + QLatin1String(tool), {folder + QStringLiteral("/DIR.HED")});
            process.waitForFinished(120000);
            errors += QString::fromUtf8(process.readAllStandardError());
            if (process.exitCode() != 0)
                return false;
        }
        // The build counts as done only when the link has left the symbols file beside the
        // archive.
        return QFileInfo::exists(game + QStringLiteral("/TESTSA.ALD.symbols"));
    }
};

struct Watched
{
    Session session;
    QList<Frame> stops;
    int variableReads = 0;
    QString ended, failed;
    bool started = false;

    Watched()
    {
        QObject::connect(&session, &Session::stoppedAt,
                         [this](const QString &, const Frame &top) { stops.append(top); });
        QObject::connect(&session, &Session::variablesRead, [this] { ++variableReads; });
        QObject::connect(&session, &Session::ended, [this](const QString &how) { ended = how; });
        QObject::connect(&session, &Session::failed, [this](const QString &why) { failed = why; });
        QObject::connect(&session, &Session::started, [this] { started = true; });
    }
    // Runs a step and waits for the stop after it and its variables.
    bool next(const std::function<void()> &step)
    {
        // The count is taken before the step, so any read after it counts. Returning as soon as
        // the session ends avoids waiting the full 15000 ms, and an ended session yields false.
        const int reads = variableReads;
        step();
        return waitUntil([&] { return variableReads > reads || !ended.isEmpty(); }, 15000) && ended.isEmpty();
    }
    QString variable(const QString &name) const
    {
        // The first variable of that name in any scope wins; an empty string means none was found.
        for (const debugging::Scope &scope : session.scopes())
            for (const debugging::Variable &variable : scope.variables)
                if (variable.name == name)
                    return variable.value;
        return {};
    }
    std::optional<QString> evaluate(const QString &expression)
    {
        std::optional<QString> result;
        session.evaluate(expression, QStringLiteral("watch"), [&](bool ok, const QString &value) {
            // Failures get a prefix, so an error text can never equal an expected value.
            result = ok ? value : QStringLiteral("error: ") + value;
        });
        // The result stays empty if waitUntil gives up.
        waitUntil([&] { return result.has_value(); });
        return result;
    }
};

} // namespace

TEST(RealEngine, BreaksStepsReadsAndChangesVariablesStopsAndRestarts)
{
    const QString program = engine();
    if (program.isEmpty() || !QFileInfo::exists(kFont))
        GTEST_SKIP() << "no SDL2 engine with a debugger (or no font) here";
    // No screen or sound device is needed.
    qputenv("SDL_VIDEODRIVER", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    BuiltProject project;
    ASSERT_TRUE(project.build()) << project.errors.toStdString();

    const debugging::LaunchPlan plan{program, debugengine::adapterArguments(kFont), project.game, project.folder, false};
    const QMap<QString, QList<debugging::SourceBreakpoint>> breakpoints{
        {QStringLiteral("main.adv"), {{4, QStringLiteral("所持金 = 3")}}},
        {QStringLiteral("サブ.adv"), {{2, {}}}},
    };
    Watched run;
    QMap<QString, QList<debugging::BreakpointState>> verdicts;
    QObject::connect(&run.session, &Session::breakpointsAnswered,
                     [&](const QString &source, const auto &states) { verdicts[source] = states; });
    run.session.start(plan, breakpoints);
    // One variables read marks the first stop fully read; the engine gets 20000 ms to start and
    // reach it.
    ASSERT_TRUE(waitUntil([&] { return run.variableReads == 1 || !run.failed.isEmpty(); }, 20000));
    ASSERT_TRUE(run.failed.isEmpty()) << run.failed.toStdString();
    EXPECT_TRUE(run.started);
    // One verdict list per source that had breakpoints.
    ASSERT_EQ(verdicts.size(), 2);
    EXPECT_TRUE(verdicts[QStringLiteral("サブ.adv")].value(0).verified);

    // The conditional breakpoint: in the loop, once the money is 3.
    ASSERT_EQ(run.stops.size(), 1);
    EXPECT_EQ(run.stops[0].source, QStringLiteral("main.adv"));
    EXPECT_EQ(run.stops[0].line, 4);
    EXPECT_EQ(run.variable(QStringLiteral("所持金")), QStringLiteral("3"));

    // On to the breakpoint on the second page, the first one cleared.
    run.session.setBreakpoints(QStringLiteral("main.adv"), {});
    ASSERT_TRUE(run.next([&] { run.session.resume(); }));
    EXPECT_EQ(run.stops.last().source, QStringLiteral("サブ.adv"));
    EXPECT_EQ(run.stops.last().line, 2);
    // 120 is the 20 added by the loop plus the 100 on the second page's first line.
    EXPECT_EQ(run.variable(QStringLiteral("所持金")), QStringLiteral("120"));
    EXPECT_GE(run.session.frames().size(), 2);   // called from the first page

    // Into the function and out again.
    ASSERT_TRUE(run.next([&] { run.session.stepIn(); }));
    EXPECT_EQ(run.stops.last().source, QStringLiteral("サブ.adv"));
    EXPECT_EQ(run.stops.last().line, 6);
    EXPECT_EQ(run.stops.last().function, QStringLiteral("加算"));
    ASSERT_TRUE(run.next([&] { run.session.stepOut(); }));
    EXPECT_EQ(run.stops.last().source, QStringLiteral("サブ.adv"));
    EXPECT_NE(run.stops.last().function, QStringLiteral("加算"));
    const int afterCall = run.stops.last().line;
    EXPECT_TRUE(afterCall == 2 || afterCall == 3) << afterCall;
    EXPECT_EQ(run.variable(QStringLiteral("所持金")), QStringLiteral("125"));
    ASSERT_TRUE(run.next([&] { run.session.stepOver(); }));
    EXPECT_GT(run.stops.last().line, afterCall);

    // A value changed in place, and read back.
    std::optional<QString> changed;
    // setVariable is given the reference of the scope that holds the variable; it starts at -1 so
    // a missing variable fails the assert.
    int money = -1;
    for (const debugging::Scope &scope : run.session.scopes())
        for (const debugging::Variable &variable : scope.variables)
            if (variable.name == QStringLiteral("所持金"))
                money = scope.reference;
    ASSERT_GE(money, 0);
    // The new value is written in hexadecimal and read back in decimal: 0x10 is 16, and 所持金 + 1
    // then gives 17.
    run.session.setVariable(money, QStringLiteral("所持金"), QStringLiteral("0x10"),
                            [&](bool ok, const QString &value) { changed = ok ? value : QStringLiteral("error: ") + value; });
    ASSERT_TRUE(waitUntil([&] { return changed.has_value(); }));
    EXPECT_EQ(*changed, QStringLiteral("16"));
    EXPECT_EQ(run.variable(QStringLiteral("所持金")), QStringLiteral("16"));
    EXPECT_EQ(run.evaluate(QStringLiteral("所持金 + 1")), QStringLiteral("17"));

    // Stopped: the engine is gone, and a new session starts as the first did.
    const qint64 engineProcess = run.session.client().processId();
    run.session.stop();
    ASSERT_TRUE(waitUntil([&] { return !run.ended.isEmpty(); }, 10000));
    EXPECT_FALSE(run.session.isActive());
    EXPECT_NE(::kill(pid_t(engineProcess), 0), 0);

    run.stops.clear();
    run.ended.clear();
    run.session.start(plan, {{QStringLiteral("サブ.adv"), {{3, {}}}}});
    ASSERT_TRUE(waitUntil([&] { return run.stops.size() == 1 || !run.failed.isEmpty(); }, 20000));
    EXPECT_EQ(run.stops[0].line, 3);
    // Paused where it runs on: in the first page's closing loop.
    run.session.resume();
    // The wait for Running makes the pause reach an engine that is running; it then stops in
    // main.adv's last lines, where 末尾 jumps to itself.
    ASSERT_TRUE(waitUntil([&] { return run.session.state() == Session::State::Running; }));
    ASSERT_TRUE(run.next([&] { run.session.pause(); }));
    EXPECT_EQ(run.stops.last().source, QStringLiteral("main.adv"));
    EXPECT_GE(run.stops.last().line, 7);
    run.session.stop();
    EXPECT_TRUE(waitUntil([&] { return !run.ended.isEmpty(); }, 10000));
}
