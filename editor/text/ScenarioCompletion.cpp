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
// Variables are offered from this many lines either side of the one typed in.
constexpr long kVariableLines = 2000;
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
QString callTipText(const std::string &head, const std::vector<std::string> &parameters, int argument,
                    int &markStart, int &markEnd)
{
    std::string tip = head;
    markStart = markEnd = 0;
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        if (k > 0)
            tip += ", ";
        if (int(k) == argument)
            markStart = int(tip.size());
        tip += parameters[k];
        if (int(k) == argument)
            markEnd = int(tip.size());
    }
    if (!parameters.empty())
        tip += ':';
    return QString::fromStdString(tip);
}

// The head of a catalogue command's call tip, with the blank the insertion
// writes before its values.
std::string commandHead(const CommandEntry &entry)
{
    std::string head = entry.mnemonic;
    if (entry.paramCount > 0 && commandblank::needsBlank(entry.mnemonic, U'a'))
        head += ' ';
    return head;
}

std::vector<std::string> commandParameters(const CommandEntry &entry)
{
    return {entry.descriptions.begin(), entry.descriptions.begin() + entry.paramCount};
}

// What a label or page name written by completion ends with, so that the
// statement is whole: a jump's ":", a menu item's "$" before its text.
QString nameEnding(scenario::Typing typing, char sign)
{
    if (typing == scenario::Typing::LabelName && sign == '$')
        return QStringLiteral("$");
    return QStringLiteral(":");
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

long ScenarioCompletion::statementLineBefore(long line, scenario::ScanState &state) const
{
    // Scanning starts where a statement begins: a line whose start the
    // colouring found to be one, or some lines back.
    const auto send = [this](unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return m_text->SendScintilla(message, wParam, lParam);
    };
    const bool statesKept = m_text->lexer() != nullptr;
    const long styledTo = send(QsciScintillaBase::SCI_GETENDSTYLED);
    const long wanted = line;
    state = scenario::ScanState();
    for (; line > 0 && wanted - line < kLinesBack; --line) {
        if (!statesKept || send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)) > styledTo)
            continue;
        state = scenario::ScanState::fromInt(int(send(QsciScintillaBase::SCI_GETLINESTATE, static_cast<unsigned long>(line))));
        if (state.atStatementStart())
            break;
        state = scenario::ScanState();
    }
    return send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

int ScenarioCompletion::commandNumberAt(long position) const
{
    const long line = m_text->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    scenario::ScanState state;
    const long from = statementLineBefore(line, state);
    const long to = m_text->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    struct Finder : scenario::SymbolSink
    {
        std::size_t at;
        int found = 0;
        void symbol(scenario::SymbolKind kind, std::string_view name, std::size_t offset, int, int, int number) override
        {
            // The caret right after the word still stands on it.
            if (kind == scenario::SymbolKind::CommandWord && offset <= at && at <= offset + name.size())
                found = number;
        }
    } finder;
    finder.at = std::size_t(position - from);
    const auto *bytes = reinterpret_cast<const char *>(
        m_text->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    scenario::scanSymbols(std::string_view(bytes, std::size_t(to - from)), state, scenario::Encoding::Utf8, finder);
    return finder.found;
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

    scenario::ScanState state;
    const long from = statementLineBefore(caretLine, state);
    const long to = send(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(caretLine));
    const auto *bytes = reinterpret_cast<const char *>(
        send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    const std::string_view text(bytes, std::size_t(to - from));
    const scenario::CompletionContext context =
        scenario::completionAt(text, std::size_t(caret - from), state, scenario::Encoding::Utf8);

    if (!showCallTipFor(context, caret))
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
            choices.push_back(commandChoice(number, 0));
        break;
    case Typing::FunctionName:
        choices = functionChoices(typed, wordStart);
        break;
    case Typing::LabelName:
        for (const QString &name : documentNames(scenario::SymbolKind::LabelDefinition, wordStart))
            if (startsWith(name, typed))
                choices.push_back({name, (name + nameEnding(context.typing, context.sign)).toUtf8(), name});
        break;
    case Typing::PageName:
        if (m_project)
            for (const QString &name : m_project->pageNames())
                if (!name.isEmpty() && startsWith(name, typed, Qt::CaseInsensitive))
                    choices.push_back({name, (name + nameEnding(context.typing, 0)).toUtf8(), name});
        break;
    case Typing::Argument:
    case Typing::Expression:
        if (!context.variable.empty() && trigger == Trigger::Typed) {
            const QString variable = QString::fromUtf8(context.variable.data(), qsizetype(context.variable.size()));
            const long variableStart = from + long(context.variableStart);
            for (const QString &name : documentNames(scenario::SymbolKind::Variable, variableStart))
                if (name != variable && startsWith(name, variable))
                    choices.push_back({name, name.toUtf8(), name});
            if (!choices.empty()) {
                showList(variableStart, std::move(choices));
                return;
            }
        }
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

ScenarioCompletion::Choice ScenarioCompletion::commandChoice(int commandNumber, std::size_t signLength)
{
    const std::string_view word = scenario::typedMnemonic(commandNumber).substr(signLength);
    const QString wordText = QString::fromUtf8(word.data(), qsizetype(word.size()));
    return {wordText + QChar('\t') + descriptionOf(commandNumber),
            QByteArray::fromStdString(scenario::insertionText(commandNumber).substr(signLength)), wordText};
}

// The functions the project's pages and the document define. The catalogue
// describes some of them (functions of a separately supplied source): those
// come with the catalogue's description, and only when a page defines them.
std::vector<ScenarioCompletion::Choice> ScenarioCompletion::functionChoices(const QString &typed, long wordStart)
{
    QStringList names = documentNames(scenario::SymbolKind::FunctionDefinition, wordStart);
    if (m_project)
        names += m_project->functionNames();
    names.removeDuplicates();
    names.sort();
    std::vector<Choice> choices;
    for (const QString &name : names) {
        if (!startsWith(name, typed))
            continue;
        if (const int number = scenario::commandNumberOf("~" + name.toStdString()); number != 0) {
            choices.push_back(commandChoice(number, 1));
            continue;
        }
        // The values follow a blank; a function without any ends the call.
        const std::optional<QStringList> parameters =
            m_project ? m_project->functionParameters(name) : std::nullopt;
        const QString ending = !parameters ? QString() : parameters->isEmpty() ? QStringLiteral(":") : QStringLiteral(" ");
        choices.push_back({name, (name + ending).toUtf8(), name});
    }
    return choices;
}

void ScenarioCompletion::completeTypedWord()
{
    if (!m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE) || m_wordStart < 0)
        return;
    const long caret = m_text->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (caret < m_wordStart)
        return;
    const auto *bytes = reinterpret_cast<const char *>(m_text->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(m_wordStart), caret - m_wordStart));
    const QString typed = QString::fromUtf8(bytes, qsizetype(caret - m_wordStart));
    const auto complete = std::find_if(m_choices.begin(), m_choices.end(),
                                       [&](const Choice &choice) { return choice.word == typed; });
    if (complete == m_choices.end())
        return;
    // "TOC" becomes "TOC:", "@end" "@end:"; "CF" waits for its values on the
    // next line.
    const QByteArray insert = complete->insert;
    hideList();
    if (insert.endsWith(':') || insert.endsWith('$')) {
        const QByteArray ending = insert.mid(typed.toUtf8().size());
        m_text->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(caret), ending.constData());
        m_text->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(caret + ending.size()));
    }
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

bool ScenarioCompletion::showCallTipFor(const scenario::CompletionContext &context, long at)
{
    if (context.typing != Typing::Argument)
        return false;
    if (const CommandEntry *entry = findCommand(context.commandNumber)) {
        showCallTip(at, commandHead(*entry), commandParameters(*entry), context.argumentIndex);
        return true;
    }
    // A function of the project: its parameters as its definition names them.
    if (!m_project || context.command.size() < 2 || context.command.front() != '~')
        return false;
    const std::optional<QStringList> parameters =
        m_project->functionParameters(QString::fromUtf8(context.command.substr(1)));
    if (!parameters)
        return false;
    std::vector<std::string> names;
    for (const QString &name : *parameters)
        names.push_back(name.toStdString());
    showCallTip(at, context.command + ' ', names, context.argumentIndex);
    return true;
}

void ScenarioCompletion::showCallTip(long at, const std::string &head, const std::vector<std::string> &parameters,
                                     int argument)
{
    int markStart = 0, markEnd = 0;
    const QString tip = callTipText(head, parameters, argument, markStart, markEnd);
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

// The labels, functions or variables of the document, sorted. Read once when
// a list of them opens and kept while it is open. Variables, which are many,
// are read from the lines around the word only.
QStringList ScenarioCompletion::documentNames(scenario::SymbolKind wanted, long wordStart)
{
    if (m_cachedKind == int(wanted) && m_cachedAt == wordStart
        && m_text->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE))
        return m_cachedNames;
    struct Names : scenario::SymbolSink
    {
        scenario::SymbolKind wanted;
        long base = 0;   // where the piece being read begins
        long skipped;    // the word being typed, which is no name yet
        std::set<std::string_view> found;
        void symbol(scenario::SymbolKind kind, std::string_view name, std::size_t offset, int, int, int) override
        {
            const bool variable = kind == scenario::SymbolKind::Variable
                                  || kind == scenario::SymbolKind::ConstantDefinition;
            if ((kind == wanted || (variable && wanted == scenario::SymbolKind::Variable)) && !name.empty()
                && base + long(offset) != skipped)
                found.insert(name);
        }
    } names;
    names.wanted = wanted;
    const auto send = [this](unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return m_text->SendScintilla(message, wParam, lParam);
    };
    const long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(wordStart));
    long first = 0;
    long last = send(QsciScintillaBase::SCI_GETLENGTH);
    if (wanted == scenario::SymbolKind::Variable) {
        first = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(std::max(0L, line - kVariableLines)));
        last = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + kVariableLines));
        if (last < 0)
            last = send(QsciScintillaBase::SCI_GETLENGTH);
    }
    // In two pieces cut at the line being typed in, where the widget's gap
    // lies: asking for all of the text at once would move everything after
    // it.
    const long cut = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    names.skipped = wordStart;
    scenario::ScanState state;
    for (const auto &[from, to] : {std::pair{first, cut}, std::pair{cut, last}}) {
        names.base = from;
        const auto *text = reinterpret_cast<const char *>(
            send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        state = scenario::scanSymbols(std::string_view(text, std::size_t(to - from)), state,
                                      scenario::Encoding::Utf8, names);
    }
    m_cachedNames.clear();
    for (std::string_view name : names.found)
        m_cachedNames.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    m_cachedKind = int(wanted);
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
