// The breakpoints in the text widget's margin, the line where the game
// stopped, and the names whose values the debugger shows.
#include "ScenarioEditor.h"

#include "DarkPalette.h"
#include "Seam.h"

#include <Qsci/qsciscintilla.h>

#include <QMenu>
#include <QToolTip>

#include <algorithm>

namespace {

// The text widget's margin numbered 1 holds the breakpoint dots and the arrow of the line where
// the game stopped.
constexpr int kBreakpointMargin = 1;
constexpr int kMarginWidth = 16;
// Markers, each a bit of the margin's mask.
constexpr int kBreakpointMarker = 1;
// Each marker number n is also bit 1 << n of a margin mask, which is how setUpBreakpoints and
// currentLine pick markers out.
constexpr int kHollowMarker = 2;
constexpr int kCurrentArrowMarker = 3;
constexpr int kCurrentLineMarker = 4;

// Besides ASCII letters, digits and underscore, a dot and any character from 0x80 up count, so
// dotted names and names in Japanese script are taken whole.
bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c.unicode() >= 0x80;
}

} // namespace

// Sets up the margin and the four markers. A margin click reports a line from 0, so it is turned
// into the line from 1 that toggleBreakpoint takes.
void ScenarioEditor::setUpBreakpoints()
{
    m_text->setMarginType(kBreakpointMargin, QsciScintilla::SymbolMargin);
    m_text->setMarginWidth(kBreakpointMargin, kMarginWidth);
    m_text->setMarginSensitivity(kBreakpointMargin, true);
    // The line-background marker is left out of the mask, so it colours the stopped line's text
    // area rather than the margin.
    m_text->setMarginMarkerMask(kBreakpointMargin, (1 << kBreakpointMarker) | (1 << kHollowMarker)
                                                       | (1 << kCurrentArrowMarker));
    m_text->markerDefine(QsciScintilla::Circle, kBreakpointMarker);
    m_text->markerDefine(QsciScintilla::Circle, kHollowMarker);
    m_text->markerDefine(QsciScintilla::RightArrow, kCurrentArrowMarker);
    m_text->markerDefine(QsciScintilla::Background, kCurrentLineMarker);
    const QColor red(0xD0, 0x20, 0x20);
    m_text->setMarkerBackgroundColor(red, kBreakpointMarker);
    m_text->setMarkerForegroundColor(red, kBreakpointMarker);
    m_text->setMarkerForegroundColor(red, kHollowMarker);
    // The hollow circle is filled with the text background, so only its red outline shows; the
    // colour is read once, when this runs.
    m_text->setMarkerBackgroundColor(palette().color(QPalette::Base), kHollowMarker);
    const bool dark = isDarkPalette(palette());
    m_text->setMarkerBackgroundColor(QColor(0xE0, 0xB0, 0x00), kCurrentArrowMarker);
    m_text->setMarkerForegroundColor(QColor(0x80, 0x60, 0x00), kCurrentArrowMarker);
    m_text->setMarkerBackgroundColor(dark ? QColor(0x5A, 0x4A, 0x10) : QColor(0xFF, 0xF0, 0xA0), kCurrentLineMarker);
    connect(m_text, &QsciScintilla::marginClicked, this, [this](int margin, int line, Qt::KeyboardModifiers) {
        if (margin == kBreakpointMargin)
            toggleBreakpoint(line + 1);
    });
}

// Breakpoints are keyed by marker handle, not line, because markers move with edits; this asks the
// widget for every handle's current line and returns the first match, or -1.
int ScenarioEditor::breakpointHandleAt(int lineIndex) const
{
    for (auto it = m_breakpoints.cbegin(); it != m_breakpoints.cend(); ++it)
        if (m_text->markerLine(it.key()) == lineIndex)
            return it.key();
    return -1;
}

// A handle whose marker the widget no longer has reports line -1 and is skipped. Where two markers
// share a line, the one with the lower handle is reported, as the map is walked in handle order.
QList<ScenarioEditor::Breakpoint> ScenarioEditor::breakpoints() const
{
    QList<Breakpoint> list;
    for (auto it = m_breakpoints.cbegin(); it != m_breakpoints.cend(); ++it) {
        const int line = m_text->markerLine(it.key());
        // Lines joined by an edit carry two markers: the line keeps one.
        if (line < 0 || std::any_of(list.cbegin(), list.cend(), [&](const Breakpoint &b) { return b.line == line + 1; }))
            continue;
        list.append({line + 1, it->condition, it->verified, it->reason});
    }
    std::sort(list.begin(), list.end(), [](const Breakpoint &a, const Breakpoint &b) { return a.line < b.line; });
    return list;
}

void ScenarioEditor::setBreakpoints(const QList<Breakpoint> &breakpoints)
{
    m_text->markerDeleteAll(kBreakpointMarker);
    m_text->markerDeleteAll(kHollowMarker);
    m_breakpoints.clear();
    const int lines = m_text->lines();
    for (const Breakpoint &breakpoint : breakpoints) {
        const int index = std::clamp(breakpoint.line, 1, std::max(lines, 1)) - 1;
        if (breakpointHandleAt(index) >= 0)
            continue;
        const int marker = breakpoint.verified ? kBreakpointMarker : kHollowMarker;
        const int handle = m_text->markerAdd(index, marker);
        m_breakpoints.insert(handle, {breakpoint.condition, breakpoint.verified, breakpoint.reason, marker});
    }
    emit breakpointsChanged();
}

// A line outside the text is ignored with no signal. A new breakpoint starts verified and without
// condition.
void ScenarioEditor::toggleBreakpoint(int line)
{
    if (line < 1 || line > m_text->lines())
        return;
    const int handle = breakpointHandleAt(line - 1);
    if (handle >= 0) {
        m_text->markerDeleteHandle(handle);
        m_breakpoints.remove(handle);
    } else {
        m_breakpoints.insert(m_text->markerAdd(line - 1, kBreakpointMarker), {{}, true, {}, kBreakpointMarker});
    }
    emit breakpointsChanged();
}

// Called only with a handle that exists; operator[] would otherwise add an empty entry. Redrawing
// gives the breakpoint a new handle, so the map entry moves to that key.
void ScenarioEditor::drawBreakpoint(int handle)
{
    BreakpointData &data = m_breakpoints[handle];
    const int marker = data.verified ? kBreakpointMarker : kHollowMarker;
    if (marker == data.marker)
        return;
    // A marker keeps its symbol: the line gets a new one in its place.
    const int line = m_text->markerLine(handle);
    m_text->markerDeleteHandle(handle);
    const BreakpointData moved{data.condition, data.verified, data.reason, marker};
    m_breakpoints.remove(handle);
    m_breakpoints.insert(m_text->markerAdd(line, marker), moved);
}

// Sets a breakpoint first when the line has none; if the line is outside the text none can be set
// and nothing is sent. The condition is trimmed, so blank input clears it.
void ScenarioEditor::setBreakpointCondition(int line, const QString &condition)
{
    int handle = breakpointHandleAt(line - 1);
    if (handle < 0) {
        toggleBreakpoint(line);
        handle = breakpointHandleAt(line - 1);
        if (handle < 0)
            return;
    }
    m_breakpoints[handle].condition = condition.trimmed();
    emit breakpointsChanged();
}

// A line without a breakpoint is ignored. The reason is kept only while unverified, and no
// breakpointsChanged is sent, since only the drawing changes.
void ScenarioEditor::setBreakpointVerdict(int line, bool verified, const QString &reason)
{
    const int handle = breakpointHandleAt(line - 1);
    if (handle < 0)
        return;
    m_breakpoints[handle].verified = verified;
    m_breakpoints[handle].reason = verified ? QString() : reason;
    drawBreakpoint(handle);
}

// One tip line for a condition and one for an unverified breakpoint's reason, joined by line
// feeds; a plain label when there is neither.
QString ScenarioEditor::breakpointTipAt(int line) const
{
    const int handle = breakpointHandleAt(line - 1);
    if (handle < 0)
        return {};
    const BreakpointData &data = m_breakpoints[handle];
    QStringList tip;
    if (!data.condition.isEmpty())
        tip << QStringLiteral("条件: %1").arg(data.condition);
    if (!data.verified)
        tip << QStringLiteral("エンジンが受け付けなかったブレークポイント: %1").arg(data.reason);
    return tip.isEmpty() ? QStringLiteral("ブレークポイント") : tip.join(QLatin1Char('\n'));
}

// The prompt is filled with the current condition; a cancelled prompt leaves everything as it was.
void ScenarioEditor::askBreakpointCondition(int line)
{
    const int handle = breakpointHandleAt(line - 1);
    const QString current = handle >= 0 ? m_breakpoints[handle].condition : QString();
    const auto condition = ui::seam().prompt(this, QStringLiteral("ブレークポイントの条件"),
                                             QStringLiteral("止まる条件 (例: 所持金 = 19、空欄で条件なし):"), current);
    if (condition)
        setBreakpointCondition(line, *condition);
}

// Only a point left of the margin's width counts as in the margin. The line comes from the point's
// height; the menu runs modally and returns true even when dismissed.
bool ScenarioEditor::marginMenu(const QPoint &point, const QPoint &globalPosition)
{
    if (point.x() >= m_text->marginWidth(kBreakpointMargin))
        return false;
    const long position = m_text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, 0UL, long(point.y()));
    const int line = int(m_text->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))) + 1;
    const bool has = breakpointHandleAt(line - 1) >= 0;
    QMenu menu(this);
    QAction *toggle = menu.addAction(has ? QStringLiteral("ブレークポイントの解除") : QStringLiteral("ブレークポイントの設定"));
    QAction *condition = menu.addAction(QStringLiteral("条件の設定(&C)..."));
    QAction *chosen = menu.exec(globalPosition);
    if (chosen == toggle)
        toggleBreakpoint(line);
    else if (chosen == condition)
        askBreakpointCondition(line);
    return true;
}

// A line outside the text clears the mark and stores 0. The arrow and the background go on the
// same line.
void ScenarioEditor::setCurrentLine(int line)
{
    m_text->markerDeleteAll(kCurrentArrowMarker);
    m_text->markerDeleteAll(kCurrentLineMarker);
    m_currentLine = line >= 1 && line <= m_text->lines() ? line : 0;
    if (m_currentLine == 0)
        return;
    m_text->markerAdd(m_currentLine - 1, kCurrentArrowMarker);
    m_text->markerAdd(m_currentLine - 1, kCurrentLineMarker);
}

// Looks for the first line, from the top, carrying the arrow marker; if an edit removed it,
// reports 0.
int ScenarioEditor::currentLine() const
{
    if (m_currentLine == 0)
        return 0;
    // The marker follows edits; so does the line it reports.
    const int index = m_text->markerFindNext(0, 1U << kCurrentArrowMarker);
    return index < 0 ? 0 : index + 1;
}

// The position is a byte offset in the widget's UTF-8 text. Decoding the line's bytes up to it
// gives the character index: on a line starting with a three-byte character, lineStart + 3 gives
// at = 1. The name then grows both ways over name characters.
QString ScenarioEditor::nameAtByte(long position) const
{
    const QString line = m_text->text(int(m_text->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                                 static_cast<unsigned long>(position))));
    const long lineStart = m_text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                 m_text->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                                       static_cast<unsigned long>(position)));
    const int at = QString::fromUtf8(QByteArray(line.toUtf8().left(position - lineStart))).size();
    if (at >= line.size() || !isNameCharacter(line[at]))
        return {};
    int start = at, end = at;
    while (start > 0 && isNameCharacter(line[start - 1]))
        --start;
    while (end < line.size() && isNameCharacter(line[end]))
        ++end;
    const QString name = line.mid(start, end - start);
    // A number is no name.
    return name[0].isDigit() ? QString() : name;
}

// Turns the character position into a byte position by counting characters from the start of the
// text.
QString ScenarioEditor::nameAt(int position) const
{
    return nameAtByte(m_text->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0UL, long(position)));
}

void ScenarioEditor::setNameValuesAsked(bool asked)
{
    m_nameValuesAsked = asked;
}

// The tooltip is shown over the text widget at the given screen point.
void ScenarioEditor::showNameValue(const QString &text, const QPoint &globalPosition)
{
    QToolTip::showText(globalPosition, text, m_text);
}
