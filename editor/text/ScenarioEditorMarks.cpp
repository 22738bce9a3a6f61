// The check marks of the text widget and the caret's place as the kit counts
// it, kept apart from the widget's editing.
#include "ScenarioEditor.h"

#include "Codec.h"
#include "Commandline.h"
#include "DarkPalette.h"
#include "ScenarioCompletion.h"

#include <Qsci/qsciscintilla.h>

#include <QSet>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace {

// Indicators past those the widget's lexers use.
constexpr int kErrorIndicator = 8;
constexpr int kWarningIndicator = 9;
constexpr int kHoverMs = 400;
// Marks that change under the author's fingers distract: they wait this long
// after the last key.
constexpr int kTypingPauseMs = 500;

int indicatorOf(TextMark::Kind kind)
{
    return kind == TextMark::Kind::Error ? kErrorIndicator : kWarningIndicator;
}

// The bytes a character takes in code page 932: one for ASCII, half-width
// katakana and the placeholders of undecodable bytes, two for the rest.
int cp932Width(char32_t c)
{
    return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) || cp932::placeholderByte(c) >= 0 ? 1 : 2;
}

// The length of the UTF-8 sequence that starts with this byte.
int utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

char32_t utf8CodePoint(const char *at, int length)
{
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = static_cast<unsigned char>(at[0]) & kLeadMask[length];
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(at[i]) & 0x3F);
    return c;
}

} // namespace

void ScenarioEditor::setUpMarks()
{
    m_text->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, static_cast<unsigned long>(kHoverMs));
    for (int indicator : {kErrorIndicator, kWarningIndicator}) {
        m_text->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, static_cast<unsigned long>(indicator),
                              long(QsciScintillaBase::INDIC_SQUIGGLE));
        m_text->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, static_cast<unsigned long>(indicator), 1L);
    }
    applyMarkColours();
    m_marksPause = new QTimer(this);
    m_marksPause->setSingleShot(true);
    connect(m_marksPause, &QTimer::timeout, this, [this] { setMarks(m_waitingMarks); });
    // A mark's reason, or else the help of the command the mouse rests on.
    // In the margin, a breakpoint's condition or why the engine refused it.
    // While the game is stopped, the value of a name comes before the help.
    connect(m_text, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int x, int y) {
        const QPoint global = m_text->viewport()->mapToGlobal(QPoint(x, y));
        QString tip;
        if (x < m_text->marginWidth(1)) {
            const long line = m_text->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                    m_text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, 0UL, long(y)));
            tip = breakpointTipAt(int(line) + 1);
        } else if (position >= 0) {
            tip = markReasonAtByte(position);
            const QString name = tip.isEmpty() && m_nameValuesAsked ? nameAtByte(position) : QString();
            if (!name.isEmpty())
                return emit nameValueAsked(name, global);
            if (tip.isEmpty())
                tip = commandHelpAtByte(position);
        }
        if (!tip.isEmpty())
            QToolTip::showText(global, tip, m_text);
    });
    connect(m_text, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

void ScenarioEditor::applyMarkColours()
{
    const bool dark = isDarkPalette(palette());
    const QColor error = dark ? QColor(0xF4, 0x87, 0x71) : QColor(0xD0, 0x00, 0x00);
    const QColor warning = dark ? QColor(0xE5, 0xC0, 0x7B) : QColor(0xB0, 0x78, 0x00);
    m_text->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, static_cast<unsigned long>(kErrorIndicator), error);
    m_text->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, static_cast<unsigned long>(kWarningIndicator),
                          warning);
}

long ScenarioEditor::positionOfColumn(long lineIndex, int column) const
{
    const long start = m_text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                             static_cast<unsigned long>(lineIndex));
    const long end = m_text->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                           static_cast<unsigned long>(lineIndex));
    const auto *text = reinterpret_cast<const char *>(m_text->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    // A column inside a character stops before it.
    long at = 0;
    for (int bytes = 0; start + at < end;) {
        const int length = utf8Length(static_cast<unsigned char>(text[at]));
        bytes += cp932Width(utf8CodePoint(text + at, length));
        if (bytes > column - 1)
            break;
        at += length;
    }
    return std::min(start + at, end);
}

void ScenarioEditor::setMarks(const QList<TextMark> &marks)
{
    // Saving a long page finds what it found before: nothing to put again.
    if (m_marksStand && marks == m_marks)
        return;
    m_waitingMarks = marks;
    const qint64 sinceEdit = m_sinceEdit.isValid() ? m_sinceEdit.elapsed() : kTypingPauseMs;
    if (sinceEdit < kTypingPauseMs)
        m_marksPause->start(int(kTypingPauseMs - sinceEdit));
    else
        showMarks();
}

void ScenarioEditor::showMarks()
{
    m_marksPause->stop();
    const long length = m_text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (int indicator : {kErrorIndicator, kWarningIndicator}) {
        m_text->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        m_text->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
    }
    m_marks = std::exchange(m_waitingMarks, {});
    const long lines = m_text->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    // An empty text has no place to draw on; it has no findings either.
    for (int index = 0; length > 0 && index < m_marks.size(); ++index) {
        const TextMark &mark = m_marks[index];
        // Every finding is drawn somewhere, even one the text no longer
        // reaches: on its last character then.
        const long line = std::clamp<long>(mark.line, 1, lines) - 1;
        const long from = std::min(positionOfColumn(line, mark.column), length - 1);
        const long to = std::max(positionOfColumn(line, mark.column + mark.length),
                                 from + 1);   // a mark at a line's end still shows
        m_text->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT,
                              static_cast<unsigned long>(indicatorOf(mark.kind)));
        // The value finds the mark again wherever edits have moved it.
        m_text->SendScintilla(QsciScintillaBase::SCI_SETINDICATORVALUE, static_cast<unsigned long>(index + 1));
        m_text->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from),
                              std::min(to, length) - from);
    }
    m_marksStand = true;
}

int ScenarioEditor::drawnMarkCount() const
{
    QSet<long> drawn;
    const long length = m_text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (int indicator : {kErrorIndicator, kWarningIndicator})
        for (long at = 0; at < length;) {
            const auto here = static_cast<unsigned long>(indicator);
            if (const long value = m_text->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, here, at); value > 0)
                drawn.insert(value);
            const long end = m_text->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, here, at);
            at = end > at ? end : length;
        }
    return int(drawn.size());
}

QString ScenarioEditor::markReasonAtByte(long position) const
{
    for (int indicator : {kErrorIndicator, kWarningIndicator}) {
        const long value = m_text->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                                 static_cast<unsigned long>(indicator), position);
        if (value > 0 && value <= m_marks.size())
            return m_marks[value - 1].reason;
    }
    return {};
}

QString ScenarioEditor::markReasonAt(int position) const
{
    const long byte = m_text->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0UL, long(position));
    return markReasonAtByte(byte);
}

QString ScenarioEditor::commandHelpAtByte(long position) const
{
    const int number = m_completion->commandNumberAt(position);
    return number != 0 ? commandHelp(number) : QString();
}

QString ScenarioEditor::commandHelpAt(int position) const
{
    return commandHelpAtByte(m_text->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0UL, long(position)));
}

void ScenarioEditor::showCommandHelp()
{
    const long caret = m_text->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const QString help = commandHelpAtByte(caret);
    if (help.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Below the caret's line, where the text being typed stays in sight.
    const QPoint at(int(m_text->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, caret)),
                    int(m_text->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, caret)
                        + m_text->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL)));
    QToolTip::showText(m_text->viewport()->mapToGlobal(at), help, m_text);
}

std::pair<int, int> ScenarioEditor::caretLineAndColumn() const
{
    const long caret = m_text->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = m_text->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                            static_cast<unsigned long>(caret));
    const long start = m_text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                             static_cast<unsigned long>(line));
    const auto *text = reinterpret_cast<const char *>(m_text->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), caret - start));
    int bytes = 0;
    for (long at = 0; start + at < caret;) {
        const int length = utf8Length(static_cast<unsigned char>(text[at]));
        bytes += cp932Width(utf8CodePoint(text + at, length));
        at += length;
    }
    return {int(line) + 1, bytes + 1};
}
