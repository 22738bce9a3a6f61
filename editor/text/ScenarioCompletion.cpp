#include "ScenarioCompletion.h"

#include "CommandBlank.h"
#include "CommandTable.h"
#include "Completion.h"
#include "ExplorerTree.h"
#include "ProjectNames.h"
#include "Symbols.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using scenario::Typing;

// How far back completion looks for a statement's beginning when the lines
// carry no scanner state (colouring off, or not coloured there yet).
constexpr long kLinesBack = 40;
// A list longer than this shows its first rows; letters typed narrow it.
constexpr int kMostRows = 500;
constexpr char kRowSeparator = '\n';
// Rows may hold "?" (the list's own sign for a picture number): another sign
// takes that job.
constexpr char kPictureSeparator = '\x1E';
constexpr int kListId = 1;

QString descriptionOf(int commandNumber)
{
    return QString::fromUtf8(CommandRowCaptions[std::size_t(commandNumber - FirstCommandNumber)]);
}

// "CF 始点Ｘ座標, 始点Ｙ座標, …:" and where parameter `argument` lies in it (in
// bytes of its UTF-8 form); an empty place when there is no such parameter.
QString callTipText(int commandNumber, int argument, int &markStart, int &markEnd)
{
    const CommandEntry *entry = findCommand(commandNumber);
    std::string tip = entry->mnemonic;
    if (entry->paramCount > 0 && commandblank::needsBlank(entry->mnemonic, U'a'))
        tip += ' ';
    markStart = markEnd = 0;
    for (int k = 0; k < entry->paramCount; ++k) {
        if (k > 0)
            tip += ", ";
        if (k == argument)
            markStart = int(tip.size());
        tip += entry->descriptions[std::size_t(k)];
        if (k == argument)
            markEnd = int(tip.size());
    }
    if (entry->paramCount > 0)
        tip += ':';
    return QString::fromStdString(tip);
}

bool startsWith(const QString &name, const QString &typed, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    return name.startsWith(typed, cs);
}

} // namespace

ScenarioCompletion::ScenarioCompletion(QsciScintilla *text)
    : QObject(text), m_text(text)
{
    connect(m_text, &QsciScintilla::userListActivated, this, [this](int id, const QString &row) {
        if (id == kListId)
            chosen(row);
    });
}

ScenarioCompletion::~ScenarioCompletion() = default;

void ScenarioCompletion::setEnabled(bool on)
{
    m_enabled = on;
    if (!on) {
        hideList();
        hideCallTip();
    }
}

void ScenarioCompletion::setProjectNames(std::shared_ptr<const ProjectNames> names)
{
    m_project = std::move(names);
}

void ScenarioCompletion::update(Trigger trigger)
{
    if (!m_enabled)
        return;
    const auto send = [this](unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return m_text->SendScintilla(message, wParam, lParam);
    };
    if (trigger == Trigger::Moved && !send(QsciScintillaBase::SCI_CALLTIPACTIVE))
        return;
    const long caret = send(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long caretLine = send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));

    // Scanning starts where a statement begins: a line whose start the
    // colouring found to be one, or some lines back.
    const bool statesKept = m_text->lexer() != nullptr;
    const long styledTo = send(QsciScintillaBase::SCI_GETENDSTYLED);
    long line = caretLine;
    scenario::ScanState state;
    for (; line > 0 && caretLine - line < kLinesBack; --line) {
        if (!statesKept || send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)) > styledTo)
            continue;
        state = scenario::ScanState::fromInt(int(send(QsciScintillaBase::SCI_GETLINESTATE, static_cast<unsigned long>(line))));
        if (state.atStatementStart())
            break;
        state = scenario::ScanState();
    }
    const long from = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long to = send(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(caretLine));
    const auto *bytes = reinterpret_cast<const char *>(
        send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    const std::string_view text(bytes, std::size_t(to - from));
    const scenario::CompletionContext context =
        scenario::completionAt(text, std::size_t(caret - from), state, scenario::Encoding::Utf8);

    if (context.typing == Typing::Argument && context.commandNumber != 0)
        showCallTip(caret, context.commandNumber, context.argumentIndex);
    else
        hideCallTip();
    if (trigger == Trigger::Moved || trigger == Trigger::Chosen)
        return;

    const QString typed = QString::fromUtf8(context.typed.data(), qsizetype(context.typed.size()));
    const long wordStart = from + long(context.wordStart);
    std::vector<Choice> choices;
    switch (context.typing) {
    case Typing::CommandWord:
        if (typed.isEmpty() && trigger != Trigger::Asked)
            break;
        for (int number : scenario::commandsStartingWith(context.typed))
            choices.push_back({QString::fromUtf8(scenario::typedMnemonic(number)) + QChar('\t') + descriptionOf(number),
                               QByteArray::fromStdString(scenario::insertionText(number))});
        break;
    case Typing::FunctionName: {
        QStringList names = documentNames(true, wordStart);
        if (m_project)
            names += m_project->functionNames();
        names.removeDuplicates();
        names.sort();
        for (const QString &name : names)
            if (startsWith(name, typed))
                choices.push_back({name, name.toUtf8()});
        for (int number : scenario::commandsStartingWith("~" + context.typed))
            choices.push_back({QString::fromUtf8(scenario::typedMnemonic(number).substr(1)) + QChar('\t')
                                   + descriptionOf(number),
                               QByteArray::fromStdString(scenario::insertionText(number).substr(1))});
        break;
    }
    case Typing::LabelName:
        for (const QString &name : documentNames(false, wordStart))
            if (startsWith(name, typed))
                choices.push_back({name, name.toUtf8()});
        break;
    case Typing::PageName:
        if (m_project)
            for (const QString &name : m_project->pageNames())
                if (!name.isEmpty() && startsWith(name, typed, Qt::CaseInsensitive))
                    choices.push_back({name, name.toUtf8()});
        break;
    default:
        break;
    }
    if (choices.empty()) {
        hideList();
        return;
    }
    showList(wordStart, std::move(choices));
}

void ScenarioCompletion::showList(long wordStart, std::vector<Choice> choices)
{
    if (int(choices.size()) > kMostRows)
        choices.resize(kMostRows);
    // The word and its description in two columns: the list has no columns,
    // so the words are padded to one width (the text area's font is fixed).
    int width = 0;
    for (const Choice &choice : choices)
        width = std::max(width, int(choice.row.indexOf(QChar('\t'))));
    QByteArray rows;
    for (Choice &choice : choices) {
        const qsizetype tab = choice.row.indexOf(QChar('\t'));
        if (tab >= 0)
            choice.row = choice.row.left(tab).leftJustified(width + 2) + choice.row.mid(tab + 1);
        if (!rows.isEmpty())
            rows += kRowSeparator;
        rows += choice.row.toUtf8();
    }
    m_wordStart = wordStart;
    m_choices = std::move(choices);
    m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>(kRowSeparator));
    m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCSETTYPESEPARATOR, static_cast<unsigned long>(kPictureSeparator));
    m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, static_cast<unsigned long>(QsciScintillaBase::SC_ORDER_CUSTOM));
    m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 10UL);
    m_text->SendScintilla(QsciScintillaBase::SCI_USERLISTSHOW, static_cast<unsigned long>(kListId), rows.constData());
}

void ScenarioCompletion::hideList()
{
    m_choices.clear();
    m_cachedKind = -1;
    if (m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE))
        m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
}

void ScenarioCompletion::showCallTip(long at, int commandNumber, int argument)
{
    int markStart = 0, markEnd = 0;
    const QString tip = callTipText(commandNumber, argument, markStart, markEnd);
    // The tip stays where it opened while its command's values are typed.
    if (tip != m_tip || !m_text->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE)) {
        const QByteArray utf8 = tip.toUtf8();
        m_text->SendScintilla(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<unsigned long>(at), utf8.constData());
    }
    m_tip = tip;
    m_tipMarkStart = markStart;
    m_tipMarkEnd = markEnd;
    m_text->SendScintilla(QsciScintillaBase::SCI_CALLTIPSETHLT, static_cast<unsigned long>(markStart), long(markEnd));
}

void ScenarioCompletion::hideCallTip()
{
    m_tip.clear();
    if (m_text->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE))
        m_text->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
}

void ScenarioCompletion::chosen(const QString &row)
{
    const auto choice = std::find_if(m_choices.begin(), m_choices.end(), [&](const Choice &c) { return c.row == row; });
    if (choice == m_choices.end())
        return;
    const QByteArray insert = choice->insert;
    const long caret = m_text->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    m_choices.clear();
    m_text->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    m_text->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(m_wordStart), caret);
    m_text->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(insert.size()), insert.constData());
    m_text->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(m_wordStart + insert.size()));
    m_text->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    // A command with values goes on with its call tip.
    update(Trigger::Chosen);
}

// The labels (or functions) the document defines, sorted. Read once when a
// list of them opens and kept while it is open.
QStringList ScenarioCompletion::documentNames(bool functions, long wordStart)
{
    const int kind = functions ? 1 : 0;
    if (m_cachedKind == kind && m_cachedAt == wordStart && m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE))
        return m_cachedNames;
    struct Names : scenario::SymbolSink
    {
        scenario::SymbolKind wanted;
        std::set<std::string_view> found;
        void symbol(scenario::SymbolKind kind, std::string_view name, std::size_t, int, int, int) override
        {
            if (kind == wanted && !name.empty())
                found.insert(name);
        }
    } names;
    names.wanted = functions ? scenario::SymbolKind::FunctionDefinition : scenario::SymbolKind::LabelDefinition;
    // In two pieces cut at the line being typed in, where the widget's gap
    // lies: asking for all of the text at once would move everything after
    // it.
    const auto send = [this](unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return m_text->SendScintilla(message, wParam, lParam);
    };
    const long length = send(QsciScintillaBase::SCI_GETLENGTH);
    const long cut = send(QsciScintillaBase::SCI_POSITIONFROMLINE,
                          static_cast<unsigned long>(send(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                          static_cast<unsigned long>(wordStart))));
    scenario::ScanState state;
    for (const auto &[from, to] : {std::pair{0L, cut}, std::pair{cut, length}}) {
        const auto *text = reinterpret_cast<const char *>(
            send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        state = scenario::scanSymbols(std::string_view(text, std::size_t(to - from)), state,
                                      scenario::Encoding::Utf8, names);
    }
    m_cachedNames.clear();
    for (std::string_view name : names.found)
        m_cachedNames.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    m_cachedKind = kind;
    m_cachedAt = wordStart;
    return m_cachedNames;
}

QStringList ScenarioCompletion::shownList() const
{
    QStringList rows;
    if (m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE))
        for (const Choice &choice : m_choices)
            rows.append(choice.row);
    return rows;
}

QString ScenarioCompletion::shownCallTip() const
{
    return m_text->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE) ? m_tip : QString();
}

QString ScenarioCompletion::markedParameter() const
{
    if (shownCallTip().isEmpty())
        return {};
    return QString::fromUtf8(m_tip.toUtf8().mid(m_tipMarkStart, m_tipMarkEnd - m_tipMarkStart));
}
