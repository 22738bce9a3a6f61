// Stepping under the debugger in the real main window, over the open SDL2
// engine's build: F10 on a page of many lines, each step timed from the key
// to the engine's "stopped", and from there to the new line marked in the
// text (which takes one more request, the call stack), then to the variables
// band filled.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_debugger [STEPS] [ENGINE]
#include "Application.h"
#include "AdapterClient.h"
#include "Childform.h"
#include "Codec.h"
#include "DebugEngine.h"
#include "DebugSession.h"
#include "HeaderFile.h"
#include "Mainform.h"
#include "QuietSeam.h"
#include "ScenarioEditor.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The file is written only if it opens; on failure nothing is written and no error is given here.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Pumps the event loop in slices of at most 5 ms so that queued signals reach the handlers. It
// returns true as soon as the condition holds, at once if it already does, and false once more
// than limitMs has passed.
template <class Condition>
bool waitUntil(Condition condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// ms is taken by value so that sorting leaves the caller's vector alone. The median is element
// size/2 and the 90th percentile element size*9/10: with 200 steps these are the 101st and 181st
// smallest, and with one step both are that step. An empty vector prints nothing.
void report(const char *what, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %7.2f ms   90%% %7.2f ms   max %7.2f ms   (%zu steps)\n", what, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], ms.back(), ms.size());
}

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the caller is kept. SDL's video and audio are pointed at drivers that
    // need no screen or sound device.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_VIDEODRIVER", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    Application app(argc, argv, QStringLiteral("VESK"));
    ui::install(std::make_unique<QuietSeam>());
    // The step count defaults to 200. A count below 1, or one that does not parse (toInt gives 0),
    // becomes 1.
    const int steps = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    const QString engine = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ENGINE_SDL2_BUILD);
    if (!debugengine::hasDebugger(engine)) {
        std::fprintf(stderr, "no SDL2 engine with a debugger at %s\n", qPrintable(engine));
        return 1;
    }

    QTemporaryDir temporary;
    const QString folder = temporary.path() + QStringLiteral("/");
    QDir().mkpath(folder + QStringLiteral("game"));
    // One line sets 所持金 to 0, then steps + 10 lines each add 1. With 200 steps that is 210 lines,
    // so every timed F10 lands on another adding line before the label at the end. The page uses
    // CRLF and is written as CP932.
    QString page = QStringLiteral("!所持金:0!\r\n");
    for (int line = 0; line < steps + 10; ++line)
        page += QStringLiteral("!所持金 +: 1!\r\n");
    page += QStringLiteral("*末尾:\r\n@末尾:\r\n");
    write(folder + QStringLiteral("main.adv"), cp932::encode(page));
    // The compiler header names main.adv and the linker header main.sco; DIR.HED ties them to this
    // folder and to the archive under game/.
    header::writeLines(folder + QStringLiteral("COMP.HED"), header::compilerHeaderLines({QStringLiteral("main.adv")}));
    header::writeLines(folder + QStringLiteral("LINK.HED"), header::linkerHeaderLines({QStringLiteral("main.sco")}));
    header::writeLines(folder + QStringLiteral("DIR.HED"),
                       header::dirHedLines({QStringLiteral("b"), folder + QStringLiteral("COMP.HED"), folder, folder,
                                            folder + QStringLiteral("LINK.HED"), folder,
                                            folder + QStringLiteral("game/BSA.ALD")}));
    write(folder + QStringLiteral("Vesk.breakpoints"), "main.adv\t2\n");

    // The scenario folder becomes the working folder before the forms are made.
    QDir::setCurrent(folder);
    std::unique_ptr<TMainForm1> form(createForms());
    form->resize(1000, 700);
    form->show();
    form->CompilerPath = QStringLiteral(VESK_BIN_DIR "/vesk-compile");
    form->LinkerPath = QStringLiteral(VESK_BIN_DIR "/vesk-link");
    form->DirHedPath = folder + QStringLiteral("DIR.HED");
    form->DebugEnginePath = engine;

    QElapsedTimer clock;
    clock.start();
    // These are nanoseconds on clock, and zero means not yet seen. They are reset before each
    // step, so a wait sees only that step's signals.
    qint64 stoppedAt = 0, markedAt = 0, variablesAt = 0;
    // Every adapter event passes through here; only "stopped" is timed.
    QObject::connect(&form->Debugger->client(), &dap::AdapterClient::eventReceived,
                     [&](const QString &event) {
        if (event == QLatin1String("stopped"))
            stoppedAt = clock.nsecsElapsed();
    });
    // Connected after the main window's own: runs once the line is marked.
    QObject::connect(form->Debugger, &debugging::Session::stoppedAt, [&] { markedAt = clock.nsecsElapsed(); });
    QObject::connect(form->Debugger, &debugging::Session::variablesRead, [&] { variablesAt = clock.nsecsElapsed(); });

    // The form's timer handler is run once by hand before each action is triggered.
    form->Timer1Timer();
    const qint64 startAt = clock.nsecsElapsed();
    form->DebugStart1->trigger();
    // The wait is for the variables band, with 30 s to cover compiling, linking and starting the
    // engine. The figure printed after it runs up to the line being marked.
    if (!waitUntil([&] { return variablesAt > 0; }, 30000)) {
        std::fprintf(stderr, "the game did not stop at its breakpoint\n");
        return 1;
    }
    std::printf("F5 to the first stop (compile, link, engine start): %.0f ms\n", (markedAt - startAt) / 1e6);

    std::vector<double> engineStep, toLine, toVariables, whole;
    for (int i = 0; i < steps; ++i) {
        // This is the line before the step; the line after it should be this plus one.
        const int before = form->ChildForm1()->editor()->currentLine();
        stoppedAt = markedAt = variablesAt = 0;
        form->Timer1Timer();
        const qint64 pressed = clock.nsecsElapsed();
        form->StepOver1->trigger();
        // Both are awaited because the order in which the line is marked and the variables arrive
        // is not fixed. On a timeout the loop ends and the steps so far are reported.
        if (!waitUntil([&] { return variablesAt > 0 && markedAt > 0; }, 10000))
            break;
        // A step that lands elsewhere is reported but still timed.
        if (form->ChildForm1()->editor()->currentLine() != before + 1)
            std::fprintf(stderr, "step %d: line %d after %d\n", i, form->ChildForm1()->editor()->currentLine(), before);
        engineStep.push_back((stoppedAt - pressed) / 1e6);
        toLine.push_back((markedAt - stoppedAt) / 1e6);
        toVariables.push_back((variablesAt - stoppedAt) / 1e6);
        whole.push_back((markedAt - pressed) / 1e6);
    }
    report("F10 to the engine's stopped event", engineStep);
    report("stopped event to the new line marked", toLine);
    report("stopped event to the variables band filled", toVariables);
    report("F10 to the new line marked, in all", whole);
    form->Timer1Timer();
    // The session is given up to 5 s to end; the result of the wait does not change the exit
    // status.
    form->DebugStop1->trigger();
    waitUntil([&] { return !form->Debugger->isActive(); }, 5000);
    return 0;
}
