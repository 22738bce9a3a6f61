#include "ScenarioEditor.h"

#include "Codec.h"
#include "FixedPitchFont.h"
#include "LargeBlocks.h"
#include "QuietAccessibility.h"
#include "ScenarioCompletion.h"
#include "ScenarioLexer.h"
#include "Seam.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QEvent>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A character that code page 932 has no form for would be saved as "?"
// without a word; it becomes "?" as it comes in instead, where the user sees
// it. Placeholders of undecodable bytes pass unchanged.
QString savable(const QString &text)
{
    return cp932::canEncode(text) ? text : cp932::decode(cp932::encode(text));
}

// The editing widget with its own context menu and URL drops taken away: the
// document's menu is the main window's, and a dropped file is opened by the
// main window rather than pasted as its path. Typed, pasted and dropped text
// is made savable.
class TextWidget : public QsciScintilla
{
public:
    using QsciScintilla::QsciScintilla;
    std::function<void(const QPoint &)> onContextMenu;
    std::function<bool(const QPoint &, const QPoint &)> onMarginMenu;   // true when the point was in the margin
    std::function<void()> onEdit;        // after keys typed and text dropped
    std::function<void()> onHelpKey;     // F1
    ScenarioCompletion *completion = nullptr;
    largeblocks::KeptBlocks *blocks = nullptr;

protected:
    bool event(QEvent *event) override
    {
        return editing(event, [&] { return QsciScintilla::event(event); });
    }
    bool viewportEvent(QEvent *event) override
    {
        return editing(event, [&] { return QsciScintilla::viewportEvent(event); });
    }
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override
    {
        return savable(QString::fromUtf8(QsciScintilla::fromMimeData(source, rectangular))).toUtf8();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier && completion) {
            completion->update(ScenarioCompletion::Trigger::Asked);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && onHelpKey) {
            onHelpKey();
            event->accept();
            return;
        }
        // A word typed whole leaves the list to Enter's own job, the new line.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && completion)
            completion->completeTypedWord();
        if (cp932::canEncode(event->text())) {
            QsciScintilla::keyPressEvent(event);
        } else {
            QKeyEvent typed(event->type(), event->key(), event->modifiers(), savable(event->text()),
                            event->isAutoRepeat(), ushort(event->count()));
            QsciScintilla::keyPressEvent(&typed);
            event->setAccepted(typed.isAccepted());
        }
        if (completion)
            completion->update(completionTrigger(*event));
    }
    void inputMethodEvent(QInputMethodEvent *event) override
    {
        if (!cp932::canEncode(event->commitString())) {
            std::unique_ptr<QInputMethodEvent> composed(event->clone());
            composed->setCommitString(savable(event->commitString()), event->replacementStart(),
                                      event->replacementLength());
            QsciScintilla::inputMethodEvent(composed.get());
        } else {
            QsciScintilla::inputMethodEvent(event);
        }
        if (completion && !event->commitString().isEmpty())
            completion->update(ScenarioCompletion::Trigger::Typed);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        const bool inMargin = onMarginMenu && event->reason() == QContextMenuEvent::Mouse
                              && onMarginMenu(event->pos(), event->globalPos());
        if (!inMargin && onContextMenu)
            onContextMenu(event->globalPos());
        event->accept();
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->ignore();
        else
            QsciScintilla::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->ignore();
        else
            QsciScintilla::dragMoveEvent(event);
    }
    void dropEvent(QDropEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->ignore();
        else
            QsciScintilla::dropEvent(event);
    }

private:
    // A key that wrote or erased text may change what is being typed; one
    // that only moved the caret may leave a command's values.
    static ScenarioCompletion::Trigger completionTrigger(const QKeyEvent &event)
    {
        const QString text = event.text();
        const bool wrote = !text.isEmpty() && text.at(0).isPrint()
                           && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (wrote || event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
            return ScenarioCompletion::Trigger::Typed;
        return ScenarioCompletion::Trigger::Moved;
    }

    // Typing, pasting with the middle button and dropping may make the widget
    // grow its buffers, and are edits.
    template<typename Handle>
    bool editing(QEvent *event, Handle handle)
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::InputMethod && type != QEvent::Drop
            && type != QEvent::MouseButtonRelease)
            return handle();
        const largeblocks::ZeroPageRelease grown(blocks);
        const bool handled = handle();
        if (onEdit)
            onEdit();
        return handled;
    }
};

// The line break that lines the user adds get: the file's first one, CR LF
// when it has none.
int eolModeOf(const QByteArray &bytes)
{
    const qsizetype at = bytes.indexOf('\n') < 0 ? bytes.indexOf('\r')
                         : bytes.indexOf('\r') < 0 ? bytes.indexOf('\n')
                                                   : std::min(bytes.indexOf('\r'), bytes.indexOf('\n'));
    if (at < 0)
        return QsciScintillaBase::SC_EOL_CRLF;
    if (bytes[at] == '\n')
        return QsciScintillaBase::SC_EOL_LF;
    return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? QsciScintillaBase::SC_EOL_CRLF
                                                          : QsciScintillaBase::SC_EOL_CR;
}

// True when no character of the text has another case, nor is the other case
// of one: digits and signs, kana, kanji, the placeholders of undecodable
// bytes. Ignoring case then finds only the same bytes.
bool isCaseless(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.begin(), codePoints.end(), [](uint c) {
        return (c < 0x80 && !std::isalpha(int(c)))
               || (c >= 0x3000 && c <= 0x30FF)                       // CJK signs, hiragana, katakana
               || (c >= 0x4E00 && c <= 0x9FFF)                       // kanji
               || (c >= 0xFF01 && c <= 0xFF20)                       // full-width digits and signs
               || (c >= 0xFF61 && c <= 0xFF9F)                       // half-width katakana
               || cp932::placeholderByte(c) >= 0;
    });
}

// How long after the last edit the widget's unused memory is given back.
constexpr std::chrono::milliseconds kReleaseAfterEdits{2000};

// How much decoded text goes into the widget at a time when a file is read,
// and how much room it has for edits after it.
constexpr qsizetype kPieceBytes = 1 << 20;
constexpr qsizetype kRoomToEdit = 1 << 20;

// Keys that run the main window's commands on the current document; the
// widget must not take them for its own copy of those commands.
constexpr int kMainWindowKeys[] = {Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V, Qt::Key_F, Qt::Key_R,
                                   Qt::Key_N, Qt::Key_O, Qt::Key_S, Qt::Key_P};

} // namespace

ScenarioEditor::ScenarioEditor(QWidget *parent)
    : QWidget(parent)
{
    auto *text = new TextWidget(this);
    text->onContextMenu = [this](const QPoint &at) { emit contextMenuRequested(at); };
    text->onEdit = [this] { edited(); };
    text->onHelpKey = [this] { showCommandHelp(); };
    text->blocks = &m_blocks;
    m_text = text;
    m_text->setAccessibleName(QStringLiteral("シナリオ"));
    m_completion = new ScenarioCompletion(m_text);
    text->completion = m_completion;

    m_afterEdits = new QTimer(this);
    m_afterEdits->setSingleShot(true);
    m_afterEdits->setInterval(kReleaseAfterEdits);
    connect(m_afterEdits, &QTimer::timeout, this, &ScenarioEditor::releaseUnusedMemory);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    setFocusProxy(m_text);

    m_text->setUtf8(true);
    m_text->setFrameStyle(QFrame::NoFrame);
    m_text->setWrapMode(QsciScintilla::WrapNone);
    m_text->setEolVisibility(false);
    m_text->setMarginWidth(0, 0);
    m_text->setMarginWidth(1, 0);   // the breakpoints' margin, set up with them
    m_text->setMarginWidth(2, 0);
    m_text->setIndentationsUseTabs(true);
    // A new line starts where the one before it did.
    m_text->setAutoIndent(true);
    m_text->setTabWidth(8);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 1UL);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, QsciScintillaBase::SC_EOL_CRLF);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETPASTECONVERTENDINGS, 1UL);
    quietaccessibility::manage(m_text);

    // The widget claims its key bindings before shortcuts are looked at;
    // the main window's keys must reach the main window.
    QsciCommandSet *bindings = m_text->standardCommands();
    for (int letter : kMainWindowKeys) {
        const int key = int(Qt::CTRL) | letter;
        while (QsciCommand *command = bindings->boundTo(key)) {
            if (command->key() == key)
                command->setKey(0);
            else
                command->setAlternateKey(0);
        }
    }

    // Bytes that are no code page 932 character are shown as their hex value
    // in a box, the way control characters are.
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t codePoint = cp932::kPlaceholderBase + char32_t(byte);
        const QByteArray placeholder = QString::fromUcs4(&codePoint, 1).toUtf8();
        const QByteArray shown = QByteArray("x") + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        m_text->SendScintilla(QsciScintillaBase::SCI_SETREPRESENTATION, placeholder.constData(),
                              shown.constData());
    }
    setUpMarks();
    text->onMarginMenu = [this](const QPoint &point, const QPoint &global) { return marginMenu(point, global); };
    setUpBreakpoints();
    applyFont();
}

ScenarioEditor::~ScenarioEditor()
{
    // The widget outlives the members it was given.
    auto *text = static_cast<TextWidget *>(m_text);
    text->onEdit = nullptr;
    text->onMarginMenu = nullptr;
    text->onHelpKey = nullptr;
    text->blocks = nullptr;
    text->completion = nullptr;
}

void ScenarioEditor::applyFont()
{
    // Of the forms' size, fixed-pitch: scenarios line their values up in
    // columns. The widget sizes its styles in points; the forms' font is
    // given in pixels.
    QFont styleFont = fixedPitchFont(font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize());
    if (styleFont.pointSizeF() <= 0)
        styleFont.setPointSizeF(styleFont.pixelSize() * 72.0 / logicalDpiY());
    m_text->setFont(styleFont);
    applyPalette();
}

// The desktop's colours, light or dark, with colouring and without.
void ScenarioEditor::applyPalette()
{
    const QPalette colours = palette();
    m_text->setColor(colours.color(QPalette::Text));
    m_text->setPaper(colours.color(QPalette::Base));
    m_text->setCaretForegroundColor(colours.color(QPalette::Text));
    if (m_lexer)
        m_lexer->applyLook(colours, m_text->font());
    applyMarkColours();
}

void ScenarioEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        applyFont();
    QWidget::changeEvent(event);
}

void ScenarioEditor::setColouring(bool on)
{
    if (on == colouring())
        return;
    if (on) {
        m_lexer = new ScenarioLexer(this);
        m_lexer->applyLook(palette(), m_text->font());
        m_text->setLexer(m_lexer);
    } else {
        m_text->setLexer(nullptr);
        delete m_lexer;
        m_lexer = nullptr;
        m_text->SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
        applyFont();
    }
}

void ScenarioEditor::edited()
{
    m_afterEdits->start();
    m_sinceEdit.restart();
    m_marksStand = false;
    emit textEdited();
}

std::size_t ScenarioEditor::releaseUnusedMemory()
{
    return m_blocks.releaseZeroPages();
}

bool ScenarioEditor::colouring() const
{
    return m_lexer != nullptr;
}

void ScenarioEditor::setCompletion(bool on)
{
    m_completion->setEnabled(on);
}

bool ScenarioEditor::completion() const
{
    return m_completion->isEnabled();
}

void ScenarioEditor::setProjectNames(std::shared_ptr<const ProjectNames> names)
{
    m_completion->setProjectNames(std::move(names));
}

QStringList ScenarioEditor::completionList() const
{
    return m_completion->shownList();
}

QString ScenarioEditor::callTip() const
{
    return m_completion->shownCallTip();
}

QString ScenarioEditor::callTipParameter() const
{
    return m_completion->markedParameter();
}

void ScenarioEditor::setBytes(const QByteArray &cp932)
{
    // The widget copies every change for assistive technology when it is
    // told of it; a whole file is announced once at the end instead.
    m_text->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    m_text->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    m_marksStand = false;
    // Room for the whole text first, so that it comes in piece by piece
    // without a copy of it, and for a megabyte of edits before the widget
    // must move all of it to make more.
    // The widget keeps a style byte beside each byte of text, all zero until
    // colouring reaches it: those pages are given back until then, as are
    // the pages of the room left, here and whenever an edit makes the widget
    // grow.
    const largeblocks::ZeroPageRelease unstyled(&m_blocks);
    m_text->SendScintilla(QsciScintillaBase::SCI_ALLOCATE,
                          static_cast<unsigned long>(cp932::utf8Size(cp932) + kRoomToEdit));
    cp932::decodeToUtf8(cp932, kPieceBytes, [this](QByteArrayView piece) {
        m_text->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<uintptr_t>(piece.size()),
                              piece.data());
    });
    m_text->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, quietaccessibility::changeEventMask());
    QAccessibleEvent replaced(m_text, QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&replaced);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    m_text->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETEOLMODE,
                          static_cast<unsigned long>(eolModeOf(cp932)));
    m_text->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
}

QByteArray ScenarioEditor::bytes() const
{
    const long length = m_text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto *data = static_cast<const char *>(
        m_text->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return cp932::encodeFromUtf8(QByteArray::fromRawData(data, length));
}

QByteArray ScenarioEditor::utf8() const
{
    const long length = m_text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long gap = std::min(m_text->SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION), length);
    QByteArray copy(length, Qt::Uninitialized);
    largeblocks::adviseHugePages(copy.data(), std::size_t(copy.size()));
    for (const auto &[from, to] : {std::pair{0L, gap}, std::pair{gap, length}}) {
        if (to > from)
            std::memcpy(copy.data() + from,
                        reinterpret_cast<const char *>(m_text->SendScintilla(
                            QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from)),
                        std::size_t(to - from));
    }
    return copy;
}

QString ScenarioEditor::text() const
{
    const long length = m_text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto *data = static_cast<const char *>(
        m_text->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return QString::fromUtf8(data, length);
}

namespace {
long countCharacters(const QsciScintilla *text, long from, long to)
{
    return text->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS, static_cast<unsigned long>(from), to);
}
long positionOf(const QsciScintilla *text, int characters)
{
    const long position = text->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0UL, long(characters));
    // Past the end the widget answers 0; the end is what is meant.
    if (position == 0 && characters > 0)
        return text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    return position;
}
} // namespace

int ScenarioEditor::styleAt(int position) const
{
    return int(m_text->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                     static_cast<unsigned long>(positionOf(m_text, position))));
}

int ScenarioEditor::styledLength() const
{
    return int(countCharacters(m_text, 0, m_text->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED)));
}

void ScenarioEditor::goToLine(int line, int column)
{
    const long lines = m_text->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long index = std::clamp<long>(line - 1, 0, lines - 1);
    const long position = positionOfColumn(index, column);
    m_text->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<unsigned long>(index));
    m_text->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(position));
}

int ScenarioEditor::length() const
{
    return int(countCharacters(m_text, 0, m_text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
}

bool ScenarioEditor::isModified() const
{
    return m_text->SendScintilla(QsciScintillaBase::SCI_GETMODIFY) != 0;
}

void ScenarioEditor::markSaved()
{
    m_text->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
}

bool ScenarioEditor::hasSelection() const
{
    return m_text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) == 0;
}

QString ScenarioEditor::selectedText() const
{
    return m_text->selectedText();
}

int ScenarioEditor::selectionStart() const
{
    return int(countCharacters(m_text, 0, m_text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)));
}

int ScenarioEditor::selectionLength() const
{
    return int(countCharacters(m_text, m_text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                               m_text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)));
}

void ScenarioEditor::select(int start, int length)
{
    m_text->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(positionOf(m_text, start)),
                          positionOf(m_text, start + length));
}

int ScenarioEditor::caretPosition() const
{
    return int(countCharacters(m_text, 0, m_text->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

void ScenarioEditor::setCaretPosition(int position)
{
    m_text->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(positionOf(m_text, position)));
}

// Each edit may make the widget grow its buffers: their pages that hold only
// zeros go back, as when a file is read, and again a while after the edits.
void ScenarioEditor::replaceSelection(const QString &text)
{
    const largeblocks::ZeroPageRelease grown(&m_blocks);
    edited();
    const QByteArray utf8 = savable(text).toUtf8();
    const long start = m_text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    m_text->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    m_text->SendScintilla(QsciScintillaBase::SCI_TARGETFROMSELECTION);
    m_text->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(utf8.size()),
                          utf8.constData());
    m_text->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(start + utf8.size()));
    m_text->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
}

void ScenarioEditor::replaceSelectionAsPaste(const QString &text)
{
    static const char *const breaks[] = {"\r\n", "\r", "\n"};
    const QString lineBreak = QLatin1String(
        breaks[m_text->SendScintilla(QsciScintillaBase::SCI_GETEOLMODE)]);
    QString converted = text;
    converted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    converted.replace(QLatin1Char('\n'), lineBreak);
    replaceSelection(converted);
}

void ScenarioEditor::undo()
{
    const largeblocks::ZeroPageRelease grown(&m_blocks);
    edited();
    m_text->undo();
}

void ScenarioEditor::cut()
{
    const largeblocks::ZeroPageRelease grown(&m_blocks);
    edited();
    m_text->cut();
}

void ScenarioEditor::copy()
{
    m_text->copy();
}

void ScenarioEditor::paste()
{
    const largeblocks::ZeroPageRelease grown(&m_blocks);
    edited();
    m_text->paste();
}

bool ScenarioEditor::findForward(const QString &what, bool matchCase, bool wholeWord)
{
    if (what.isEmpty())
        return false;
    if (hasSelection()) {
        // One character past the start of the selection, so that a selected
        // match is not found again while an overlapping one still is.
        const long start = m_text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        m_text->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                              static_cast<unsigned long>(m_text->SendScintilla(
                                  QsciScintillaBase::SCI_POSITIONAFTER, static_cast<unsigned long>(start))));
    }
    const long from = m_text->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long end = m_text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const QByteArray utf8 = what.toUtf8();
    long found = -1;
    long foundEnd = -1;
    if (!wholeWord && (matchCase || isCaseless(what))) {
        // The same bytes are the same text: a plain byte search, many times
        // quicker on a large document than the widget's own.
        const auto *text = reinterpret_cast<const char *>(m_text->SendScintilla(
            QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), end - from));
        if (const void *at = ::memmem(text, std::size_t(end - from), utf8.constData(), std::size_t(utf8.size()))) {
            found = from + long(static_cast<const char *>(at) - text);
            foundEnd = found + long(utf8.size());
        }
    } else {
        int flags = 0;
        if (matchCase)
            flags |= QsciScintillaBase::SCFIND_MATCHCASE;
        if (wholeWord)
            flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
        m_text->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
        m_text->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), end);
        found = m_text->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, static_cast<uintptr_t>(utf8.size()),
                                      utf8.constData());
        foundEnd = m_text->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
    }
    if (found < 0)
        return false;
    m_text->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(found), foundEnd);
    return true;
}

bool ScenarioEditor::print(const QString &jobTitle, const QString &fileName)
{
    QsciPrinter printer;
    printer.setDocName(jobTitle);
    // Naming the file makes the printer a PDF one; the dialog should still
    // start at the platform's printer where there is one.
    printer.setOutputFileName(fileName);
    printer.setOutputFormat(QPrinter::NativeFormat);
    if (!ui::seam().print(this, printer))
        return false;
    printer.printRange(m_text);
    return true;
}

int ScenarioEditor::replaceAll(const QString &what, const QString &with, bool matchCase, bool wholeWord)
{
    if (what.isEmpty())
        return 0;
    const largeblocks::ZeroPageRelease grown(&m_blocks);
    edited();
    const QByteArray pattern = what.toUtf8();
    const QByteArray replacement = with.toUtf8();
    int flags = (matchCase ? QsciScintillaBase::SCFIND_MATCHCASE : 0)
                | (wholeWord ? QsciScintillaBase::SCFIND_WHOLEWORD : 0);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    int count = 0;
    long from = 0;
    m_text->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    for (;;) {
        const long end = m_text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        m_text->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), end);
        if (m_text->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, static_cast<uintptr_t>(pattern.size()),
                                  pattern.constData()) < 0)
            break;
        m_text->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(replacement.size()),
                              replacement.constData());
        from = m_text->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        ++count;
    }
    m_text->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    return count;
}
