/*
 * Shows what the kit's tools print while a build runs, and is the build's ToolWatcher. Chunks from
 * a tool are cut into whole lines by m_splitter and queued as Pending lines; flush() moves the
 * queue into the document, and refresh() calls it either at once or only after max(50 ms, four
 * times the last refresh's cost). buildStarted() hands input to a RunBlocking, so only the stop
 * button and Esc work, until buildEnded() drops it. appendLine() decodes each line with the
 * decoder of its run, colours it by severity, and turns a named place into an underlined link with
 * TargetData on its block and a Message in m_messages; clicks, Enter and stepPlace() read that
 * TargetData back to emit placeChosen.
 */
#include "KitOutputPane.h"

#include "DarkPalette.h"
#include "FixedPitchFont.h"
#include "RunBlocking.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>

namespace {

// The file a link line names, kept with its line of the pane.
class TargetData : public QTextBlockUserData
{
public:
    explicit TargetData(kitoutput::Place target)
        : target(std::move(target))
    {
    }
    // The file is already made absolute against the working folder of the tool that printed the
    // line; line and column are as the tool wrote them.
    kitoutput::Place target;
};

// How long the pane may lag behind a tool that prints without pause.
constexpr int kPaintIntervalMs = 50;

struct Colours
{
    QColor error, warning, link, header;
};

// Colours for error, warning, link and header lines, with a separate set for a dark palette; it is
// read again for each appended line.
Colours coloursFor(const QPalette &palette)
{
    if (isDarkPalette(palette))
        return {QColor(0xF4, 0x87, 0x71), QColor(0xE5, 0xC0, 0x7B), QColor(0x6C, 0xB6, 0xFF),
                QColor(0x9A, 0xA5, 0xB1)};
    return {QColor(0xC0, 0x00, 0x00), QColor(0x9A, 0x60, 0x00), QColor(0x00, 0x00, 0xCC),
            QColor(0x55, 0x5F, 0x6B)};
}

// Only a tool that exited shows its exit code; not starting, crashing and being stopped each have
// their own words instead.
QString footerOf(const process::Outcome &outcome)
{
    switch (outcome.end) {
    case process::Outcome::End::NotStarted: return QStringLiteral("■ 起動できませんでした");
    case process::Outcome::End::Crashed: return QStringLiteral("■ 異常終了しました");
    case process::Outcome::End::Stopped: return QStringLiteral("■ 中止しました");
    case process::Outcome::End::Exited: break;
    }
    return QStringLiteral("■ 終了コード %1").arg(outcome.exitCode);
}

} // namespace

KitOutputPane::KitOutputPane(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("KitOutputPane"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The document drops its oldest lines past kMaxLines; queue() and flush() keep the same limit
    // before anything is decoded.
    setMaximumBlockCount(kMaxLines);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without a button held, moves arrive only with tracking on; mouseMoveEvent needs them to
    // switch the pointer over links.
    viewport()->setMouseTracking(true);
    // Compilers line up their messages in columns.
    setFont(fixedPitchFont(12));
    m_sincePaint.start();

    m_stopButton = new QPushButton(QStringLiteral("中止"), this);
    m_stopButton->setObjectName(QStringLiteral("KitStopButton"));
    m_stopButton->setToolTip(QStringLiteral("実行中のツールを終了し、後の手順を取りやめます (Esc)"));
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    m_stopButton->hide();
    connect(m_stopButton, &QPushButton::clicked, this, &KitOutputPane::requestStop);
}

KitOutputPane::~KitOutputPane() = default;

// Clears the lines, queue, messages and half-read line of the previous build, so that messages()
// and the pane hold one build only.
void KitOutputPane::buildStarted()
{
    clear();
    m_pending.clear();
    m_messages.clear();
    m_splitter = {};
    m_stopRequested = false;
    m_stopButton->setEnabled(true);
    m_stopButton->show();
    m_stopButton->raise();
    // The stop button is the one control that still takes clicks; Esc calls requestStop through
    // the callback.
    m_blocking = std::make_unique<RunBlocking>(m_stopButton, [this] { requestStop(); });
    emit runStarted();
}

void KitOutputPane::buildEnded()
{
    // Reset first: the RunBlocking destructor processes the events still queued, so input given
    // during the build is dropped before the filter goes.
    m_blocking.reset();
    m_stopButton->hide();
    flush();
    emit buildFinished();
}

bool KitOutputPane::stopRequested()
{
    return m_stopRequested;
}

// Only sets the flag; the build sees it when it next asks stopRequested(). A disabled button shows
// the stop is already asked for.
void KitOutputPane::requestStop()
{
    m_stopRequested = true;
    m_stopButton->setEnabled(false);
}

void KitOutputPane::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // Over the pane's top right corner, clear of the scroll bar.
    const QRect area = viewport()->geometry();
    m_stopButton->adjustSize();
    m_stopButton->move(area.right() - m_stopButton->width() - 4, area.top() + 4);
}

// The folder is kept so that places in this tool's lines are resolved against it; a Header line
// also resets the decoder in appendLine().
void KitOutputPane::toolStarted(const QString &tool, const QString &argument, const QString &workingFolder)
{
    m_workingFolder = workingFolder;
    QString header = QStringLiteral("■ %1  %2").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), tool);
    if (!argument.isEmpty())
        header += u' ' + argument;
    header += QStringLiteral("（作業フォルダ %1）").arg(workingFolder);
    queue({LineKind::Header, {}, header});
    refresh(true);
}

// The splitter returns only complete lines and keeps an unfinished tail for the next chunk; an
// empty chunk adds nothing but still lets refresh() pass through the event loop, where a stop
// click can arrive.
void KitOutputPane::toolOutput(const QByteArray &chunk)
{
    for (const QByteArray &line : m_splitter.feed(chunk))
        queue({LineKind::Output, line, {}});
    refresh(false);
}

void KitOutputPane::toolEnded(const process::Outcome &outcome)
{
    // The tail the tool left without a line end, if any, still becomes a line before the footer.
    if (std::optional<QByteArray> last = m_splitter.finish())
        queue({LineKind::Output, *last, {}});
    queue({LineKind::Footer, {}, footerOf(outcome)});
    refresh(true);
}

// Unlike a build, this clears nothing and blocks no input: the event loop runs anyway, so each
// call flushes at once instead of going through refresh().
void KitOutputPane::debugStarted(const QString &engine, const QString &gameFolder)
{
    m_workingFolder = gameFolder;
    m_splitter = {};
    queue({LineKind::Header, {},
           QStringLiteral("■ %1  デバッグ: %2（ゲームフォルダ %3）")
               .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), engine, gameFolder)});
    flush();
    emit runStarted();
}

void KitOutputPane::debugOutput(const QByteArray &chunk)
{
    for (const QByteArray &line : m_splitter.feed(chunk))
        queue({LineKind::Output, line, {}});
    flush();
}

void KitOutputPane::debugEnded(const QString &how)
{
    if (std::optional<QByteArray> last = m_splitter.finish())
        queue({LineKind::Output, *last, {}});
    queue({LineKind::Footer, {}, QStringLiteral("■ %1").arg(how)});
    flush();
}

// A Failure line is drawn in the error colour, and refresh(true) puts it in view at once.
void KitOutputPane::stepsLeftOut(build::Step failed, const QList<build::Step> &notRun)
{
    QStringList names;
    for (build::Step step : notRun)
        names << build::nameOf(step);
    queue({LineKind::Failure, {},
           QStringLiteral("■ %1が失敗したため、後の手順 (%2) は行っていません")
               .arg(build::nameOf(failed), names.join(QStringLiteral("、")))});
    refresh(true);
}

// Example: with 10 001 lines queued, the oldest is dropped and the 10 000 newest remain.
void KitOutputPane::queue(Pending line)
{
    m_pending.push_back(std::move(line));
    // Only the newest lines will be kept; older ones are never decoded.
    if (m_pending.size() > std::size_t(kMaxLines))
        m_pending.pop_front();
}

// Example: if the last refresh took 30 ms, a later refresh(false) waits until 120 ms have passed
// since it; if it took 5 ms, the 50 ms floor applies.
void KitOutputPane::refresh(bool now)
{
    // A flood of output costs a full pane at every refresh; refreshing less
    // often then keeps the reading of the output well ahead.
    if (!now && m_sincePaint.elapsed() < std::max<qint64>(kPaintIntervalMs, 4 * m_refreshCost))
        return;
    QElapsedTimer cost;
    cost.start();
    flush();
    // The tool still runs and the editor takes no input until it ends, but
    // the window paints what the tool has said so far.
    // Input meanwhile is dropped (RunBlocking), all but the stop.
    QCoreApplication::processEvents();
    m_refreshCost = cost.elapsed();
    m_sincePaint.restart();
}

void KitOutputPane::flush()
{
    if (m_pending.empty())
        return;
    // Lines that would only push the pane's own lines out replace them at once.
    if (m_pending.size() >= std::size_t(kMaxLines))
        clear();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const Pending &line : m_pending) {
        // The first line goes into the empty document's only block; each later one opens a new
        // block, so the pane never starts with a blank line.
        if (!document()->isEmpty())
            cursor.insertBlock();
        appendLine(cursor, line);
    }
    cursor.endEditBlock();
    m_pending.clear();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void KitOutputPane::appendLine(QTextCursor &cursor, const Pending &line)
{
    const Colours colours = coloursFor(palette());
    QTextCharFormat plain;
    if (line.kind != LineKind::Output) {
        // Each tool's output is read in the encoding its own bytes show.
        if (line.kind == LineKind::Header)
            m_decoder = {};
        plain.setForeground(line.kind == LineKind::Failure ? colours.error : colours.header);
        cursor.insertText(line.text, plain);
        return;
    }
    const QString text = m_decoder.decode(line.bytes);
    switch (kitoutput::severityOf(text)) {
    case kitoutput::Severity::Error: plain.setForeground(colours.error); break;
    case kitoutput::Severity::Warning: plain.setForeground(colours.warning); break;
    case kitoutput::Severity::None: break;
    }
    const std::optional<kitoutput::PlaceInLine> place = kitoutput::placeIn(text);
    if (!place) {
        cursor.insertText(text, plain);
        return;
    }
    QTextCharFormat link = plain;
    link.setFontUnderline(true);
    // A link takes the severity colour when the line has one; only a line of neither kind shows
    // its link in the link colour.
    if (!link.hasProperty(QTextFormat::ForegroundBrush))
        link.setForeground(colours.link);
    cursor.insertText(text.left(place->start), plain);
    cursor.insertText(text.mid(place->start, place->length), link);
    cursor.insertText(text.mid(place->start + place->length), plain);
    // absoluteFilePath leaves an absolute file as it is; cleanPath removes ".." steps. Example:
    // folder /g and file ../s/a.adv give /s/a.adv.
    const QString path = QDir::cleanPath(QDir(m_workingFolder).absoluteFilePath(place->place.file));
    cursor.block().setUserData(new TargetData({path, place->place.line, place->place.column}));
    // The message carries the same resolved path as the link, so both open the same file.
    if (std::optional<kitoutput::Message> message = kitoutput::messageIn(text)) {
        message->place.file = path;
        m_messages.append(*message);
    }
}

// A number out of range, such as -1 from lineAt(), finds an invalid block with no user data and
// gives nullopt.
std::optional<kitoutput::Place> KitOutputPane::targetOfLine(int lineNumber) const
{
    const QTextBlock block = document()->findBlockByNumber(lineNumber);
    if (const auto *data = dynamic_cast<const TargetData *>(block.userData()))
        return data->target;
    return std::nullopt;
}

void KitOutputPane::choose(int lineNumber)
{
    const std::optional<kitoutput::Place> target = targetOfLine(lineNumber);
    if (!target)
        return;
    // The whole line is selected, so the caret sits on it and nextPlace() continues from there.
    QTextCursor line(document()->findBlockByNumber(lineNumber));
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(line);
    ensureCursorVisible();
    emit placeChosen(*target);
}

bool KitOutputPane::stepPlace(int direction)
{
    const int count = document()->blockCount();
    const int from = textCursor().blockNumber();
    for (int step = 1; step <= count; ++step) {
        const int lineNumber = ((from + direction * step) % count + count) % count;
        if (targetOfLine(lineNumber)) {
            choose(lineNumber);
            return true;
        }
    }
    return false;
}

bool KitOutputPane::nextPlace()
{
    return stepPlace(1);
}

bool KitOutputPane::previousPlace()
{
    return stepPlace(-1);
}

int KitOutputPane::lineAt(const QPoint &point) const
{
    const QTextBlock block = cursorForPosition(point).block();
    // Below the last line is no line at all.
    const QRectF area = blockBoundingGeometry(block).translated(contentOffset());
    return point.y() >= area.top() && point.y() < area.bottom() ? block.blockNumber() : -1;
}

void KitOutputPane::mouseMoveEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    // While a button is held the pointer stays as the selection drag set it.
    if (event->buttons() == Qt::NoButton) {
        const bool overLink = targetOfLine(lineAt(event->position().toPoint())).has_value();
        viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
}

void KitOutputPane::mousePressEvent(QMouseEvent *event)
{
    // The press point tells a click from a drag in mouseReleaseEvent.
    m_pressedAt = event->position().toPoint();
    QPlainTextEdit::mousePressEvent(event);
}

void KitOutputPane::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // A drag selects text to copy; only a click follows the link.
    if (event->button() == Qt::LeftButton && !textCursor().hasSelection()
        && (at - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        choose(lineAt(at));
}

void KitOutputPane::keyPressEvent(QKeyEvent *event)
{
    // Enter follows the link on the caret's line and goes no further.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(textCursor().blockNumber());
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
