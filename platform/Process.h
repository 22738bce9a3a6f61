#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

// Starting programs: always by argument vector (the program and one
// argument), never through a shell, so blanks, quotes and other special
// characters in a path reach the program as one argument.
namespace process {

// Runs the program and waits for it to end, blocking the calling (UI) thread
// as the kit tools require. An empty workingFolder keeps the current one. A
// program that cannot start returns false (nothing is reported here); the
// exit status is ignored.
// An empty argument passes no argument at all. A program named without a
// folder is looked for as findAddIn does; a relative path is taken relative
// to the current working folder, whatever workingFolder says.
bool runAndWait(const QString &program, const QString &argument, const QString &workingFolder = {});

// How a program that was waited for ended.
struct Outcome
{
    enum class End { NotStarted, Exited, Crashed, Stopped };
    End end = End::NotStarted;
    int exitCode = 0;   // when Exited
};

// Receives a program's standard output and error, interleaved as the program
// wrote them, while it runs. An empty chunk means nothing came for a moment,
// so that the receiver can bring its display up to date.
using OutputReceiver = std::function<void(const QByteArray &chunk)>;

// Asked between reads; true ends the program.
using StopCheck = std::function<bool()>;

// As runAndWait, but the program's output goes to receive instead of our
// terminal, and the caller learns how the program ended (to show it, and to
// leave out what follows a program it stopped). The calling thread still
// blocks: receive and stopWanted run on it between reads, at least every
// tenth of a second. The program runs in a process group of its own; when
// stopWanted says so, the group is asked to end (SIGTERM), and what has not
// ended after a second is killed; the outcome is then Stopped.
Outcome runAndCollect(const QString &program, const QString &argument, const QString &workingFolder,
                      const OutputReceiver &receive, const StopCheck &stopWanted = {});
// The same for a program of our own kit that takes several arguments.
Outcome runAndCollect(const QString &program, const QStringList &arguments, const QString &workingFolder,
                      const OutputReceiver &receive, const StopCheck &stopWanted = {});

// A program started as runAndWait starts it, for a caller that waits in its
// own way: in slices, with a window that offers to stop it. It runs in a
// process group of its own, so that stopping it ends what it started too
// (a kit run through Wine). Its standard output goes to our terminal; its
// standard error is kept, so that the caller can show the tool's own words
// when it failed.
class Running
{
public:
    Running(const QString &program, const QString &argument, const QString &workingFolder = {});
    ~Running(); // a program still running is stopped
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    bool started() const;
    // True once the program has ended; -1 waits as long as it takes. Events
    // of the calling thread are not served meanwhile.
    bool waitForEnd(int milliseconds);
    // True once the program has ended, as far as the served events tell.
    bool hasEnded() const;
    // Ends the program's group (SIGTERM, and SIGKILL after a second) and
    // waits until the program is gone.
    void stop();
    // How it ended; NotStarted while it runs.
    Outcome outcome() const;
    // What it has written on standard error since the last call.
    QByteArray takeStandardError();

private:
    std::unique_ptr<QProcess> m_child;
    bool m_started = false;
};

// Starts the program in the current working folder without waiting; silent
// when it cannot start. Same program lookup as runAndWait.
void startDetached(const QString &program, const QString &argument);

// Looks for an executable file of this name in the editor's own folder, then
// in the working folder, then along PATH. "" when not found.
QString findAddIn(const QString &fileName);

} // namespace process
