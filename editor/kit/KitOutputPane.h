#pragma once

#include "Build.h"
#include "KitOutput.h"
#include "ToolOutput.h"

#include <QElapsedTimer>
#include <QList>
#include <QPlainTextEdit>

#include <deque>
#include <memory>
#include <optional>

class QPushButton;
class RunBlocking;

// The band that shows what the kit's tools print while the build buttons run
// them: each run under a header of its own, closed by how the tool ended.
// Lines that name a place in a scenario are links; a click, Enter or
// nextPlace()/previousPlace() hands the place to placeChosen. The pane keeps
// the last kMaxLines lines of one build. While a build runs, its 中止 button
// (and Esc) ends the running tool and the steps after it, and the editor
// takes no other input.
class KitOutputPane : public QPlainTextEdit, public build::ToolWatcher
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 10000;

    explicit KitOutputPane(QWidget *parent = nullptr);
    ~KitOutputPane() override;

    // build::ToolWatcher: the tool runs on our thread, so the pane paints
    // what came at most every few hundredths of a second.
    void buildStarted() override;
    void buildEnded() override;
    bool stopRequested() override;
    void toolStarted(const QString &tool, const QString &argument, const QString &workingFolder) override;
    void toolOutput(const QByteArray &chunk) override;
    void toolEnded(const process::Outcome &outcome) override;
    void stepsLeftOut(build::Step failed, const QList<build::Step> &notRun) override;

    // What the engine logs while a game runs under the debugger, under a
    // header of its own after the build's lines; the editor takes input
    // meanwhile.
    void debugStarted(const QString &engine, const QString &gameFolder);
    void debugOutput(const QByteArray &chunk);
    void debugEnded(const QString &how);

    // The link after (before) the line of the pane's caret, round the end;
    // selects its line and chooses it. False when the pane has no link.
    bool nextPlace();
    bool previousPlace();

    // The place a line of the pane links to, its file found from the folder
    // the tool ran in.
    std::optional<kitoutput::Place> targetOfLine(int lineNumber) const;

    // What the tools of the last build said about places in scenarios, in
    // the order they said it, the files found from the folder each ran in.
    const QList<kitoutput::Message> &messages() const { return m_messages; }

    // "中止", shown while a build runs.
    QPushButton *stopButton() const { return m_stopButton; }
    // What the button and Esc do: the running tool is ended at the next look.
    void requestStop();

signals:
    void runStarted();
    // A build has ended: messages() holds what its tools said.
    void buildFinished();
    void placeChosen(const kitoutput::Place &target);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A build cut short says so in the error colour, the last line in sight.
    enum class LineKind { Output, Header, Footer, Failure };
    struct Pending
    {
        LineKind kind;
        QByteArray bytes;   // output as the tool wrote it
        QString text;       // headers and footers
    };

    void queue(Pending line);
    void queueOutput(const QByteArray &bytes);
    // Puts the queued lines into the document and scrolls to the end.
    void flush();
    // flush(), and a pass through the event loop without user input so
    // that the window shows it, when the last was long enough ago.
    void refresh(bool now);
    void appendLine(QTextCursor &cursor, const Pending &line);
    // The line of the pane under a point of the viewport, -1 for none.
    int lineAt(const QPoint &point) const;
    void choose(int lineNumber);
    bool stepPlace(int direction);

    std::deque<Pending> m_pending;
    QList<kitoutput::Message> m_messages;
    tooloutput::LineSplitter m_splitter;
    tooloutput::RunDecoder m_decoder;   // of the run whose lines are being put in
    QPushButton *m_stopButton = nullptr;
    std::unique_ptr<RunBlocking> m_blocking;
    bool m_stopRequested = false;
    QString m_workingFolder;   // of the tool running now
    QElapsedTimer m_sincePaint;
    qint64 m_refreshCost = 0;   // milliseconds the last refresh took
    QPoint m_pressedAt;
};
