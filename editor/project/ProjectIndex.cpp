/*
 * Keeps, for each project page and each document opened alone, the symbols from
 * scenario::scanSymbols that are worth holding: every kind but plain variables, and command words
 * only when their number is 0. From these it builds the function table, the outline summaries and
 * the findings. Compiler diagnostics come separately: compileInput snapshots the texts, compiled
 * turns them into marks, and takeCompiled stores them, where check merges them with the command
 * warnings. Definition and reference lookups rescan the text on demand through walk. Project pages
 * take the indices below m_projectPages, and lone pages are appended after them.
 */
#include "ProjectIndex.h"

#include "Codec.h"
#include "Compiler.h"
#include "Folders.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace project {

using scenario::SymbolKind;

namespace {

bool isLabelKind(SymbolKind kind)
{
    return kind == SymbolKind::LabelDefinition || kind == SymbolKind::LabelJump || kind == SymbolKind::LabelCall
           || kind == SymbolKind::MenuJump;
}

bool isFunctionKind(SymbolKind kind)
{
    return kind == SymbolKind::FunctionDefinition || kind == SymbolKind::FunctionCall;
}

bool isPageKind(SymbolKind kind)
{
    return kind == SymbolKind::PageJump || kind == SymbolKind::PageCall;
}

bool isVariableKind(SymbolKind kind)
{
    return kind == SymbolKind::Variable || kind == SymbolKind::ConstantDefinition
           || kind == SymbolKind::FunctionParameter;
}

// The kinds a family of names shares: a label's definition and its jumps.
bool sameFamily(SymbolKind a, SymbolKind b)
{
    // The a == b test lets a kind outside the four families, such as CommandWord, match only
    // itself.
    return (isLabelKind(a) && isLabelKind(b)) || (isFunctionKind(a) && isFunctionKind(b))
           || (isPageKind(a) && isPageKind(b)) || (isVariableKind(a) && isVariableKind(b)) || a == b;
}

// What a page keeps between scans: its definitions, and the uses the checks
// look at. Variables and known commands are many and found again on demand.
bool isKept(SymbolKind kind, int commandNumber)
{
    // Command words with a nonzero number are dropped; those numbered 0 are kept so that check can
    // warn about them.
    return kind != SymbolKind::Variable && (kind != SymbolKind::CommandWord || commandNumber == 0);
}

// The bytes of a page's text as its file holds them.
QByteArray codePage932(const PageText &text)
{
    // Text in editor form is encoded from UTF-8 into code page 932; any other text is taken as
    // already in it.
    return text.editorForm ? cp932::encodeFromUtf8(*text.bytes) : *text.bytes;
}

// "\0:", "%0:" and "~0," return; they name nothing.
bool isReturn(std::string_view name)
{
    return name == "0";
}

QString nameText(std::string_view name)
{
    // A name that is pure ASCII skips the code page decoder; any byte of 0x80 or above sends the
    // whole name through cp932::decode.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(name.data(), qsizetype(name.size()));
    return cp932::decode(QByteArray(name.data(), qsizetype(name.size())));
}

QString signedName(SymbolKind kind, std::string_view name)
{
    // Example: the name "start" becomes "*start" as a label, "**start" as a function and "&#start"
    // as a page.
    if (isLabelKind(kind))
        return u'*' + nameText(name);
    if (isFunctionKind(kind))
        return QStringLiteral("**") + nameText(name);
    if (isPageKind(kind))
        return QStringLiteral("&#") + nameText(name);
    return nameText(name);
}

bool samePageName(std::string_view a, std::string_view b)
{
    // Page names are compared ignoring case after decoding, as pageNamed's lower-cased keys are.
    return nameText(a).compare(nameText(b), Qt::CaseInsensitive) == 0;
}

// The text of the line a symbol lies on.
QString lineTextOf(std::string_view text, const scenario::Symbol &symbol)
{
    // The column here counts from 0, so the offset minus the column is the line's first byte; the
    // line ends at the next CR or LF, or at the end of the text. Example: offset 25 and column 5
    // give a line starting at byte 20.
    const std::size_t start = symbol.offset - std::size_t(symbol.column);
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
        end = text.size();
    return cp932::decode(QByteArray(text.data() + start, qsizetype(end - start)));
}

// Adapts the scanner's per-field callback into one that takes a whole Symbol. The same m_symbol is
// refilled for each call, so a receiver that keeps a symbol must copy what it needs, as the Kept
// entries do.
class Sink : public scenario::SymbolSink
{
public:
    explicit Sink(std::function<void(const scenario::Symbol &)> take)
        : m_take(std::move(take))
    {
    }
    void symbol(SymbolKind kind, std::string_view name, std::size_t offset, int line, int column,
                int commandNumber) override
    {
        m_symbol.kind = kind;
        m_symbol.name.assign(name);
        m_symbol.offset = offset;
        m_symbol.length = name.size();
        m_symbol.line = line;
        m_symbol.column = column;
        m_symbol.commandNumber = commandNumber;
        m_take(m_symbol);
    }

private:
    std::function<void(const scenario::Symbol &)> m_take;
    scenario::Symbol m_symbol{};
};

QString canonical(const QString &path)
{
    // canonicalFilePath gives an empty string for a file that does not exist, and then the
    // absolute path is used instead.
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

TextMark markAt(int line, int column, int length, TextMark::Kind kind, const QString &reason)
{
    // A mark of zero length is widened so that every mark covers at least one column.
    return {line, column, std::max(length, 1), kind, reason};
}

} // namespace

ProjectIndex::ProjectIndex(TextSource source)
    : m_source(std::move(source))
{
}

void ProjectIndex::setPages(const QList<PageFile> &pages, bool isProject)
{
    m_isProject = isProject;
    m_projectPages = isProject ? int(pages.size()) : 0;
    m_pages.clear();
    m_pageNames.clear();
    m_pages.reserve(std::size_t(pages.size()));
    for (const PageFile &file : pages) {
        // The first page with a given lower-cased file name owns that name. A later page with the
        // same name is still added, but pageNamed never leads to it.
        if (const QString name = folders::fileNameOf(file.entry).toLower(); !m_pageNames.contains(name))
            m_pageNames.insert(name, int(m_pages.size()));
        Scan scan = scanned(m_source(file.path));
        m_pages.push_back({file, canonical(file.path), scan.problem, std::move(scan.kept), {}, {}});
    }
    // The function table is built only once every page has been scanned, and then each page's
    // marks are made.
    rebuildFunctions();
    for (Page &page : m_pages)
        page.marks = check(page);
}

int ProjectIndex::pageOf(const QString &path) const
{
    // Asked at every key typed: the path as given is found without asking
    // the file system.
    for (std::size_t index = 0; index < m_pages.size(); ++index)
        if (m_pages[index].file.path == path)
            return int(index);
    // Only when no stored path matches exactly is the path resolved and matched against each
    // page's key, so another spelling of the same file still finds its page.
    const QString wanted = canonical(path);
    for (std::size_t index = 0; index < m_pages.size(); ++index)
        if (m_pages[index].key == wanted)
            return int(index);
    return -1;
}

int ProjectIndex::addLonePage(const QString &path, const QString &title)
{
    // A path that is already held, either as a project page or as an earlier lone page, returns
    // its index instead of being added twice.
    if (const int existing = pageOf(path); existing >= 0)
        return existing;
    // Scanned when the session next flushes, not while a document opens.
    m_pages.push_back({{0, title, path}, canonical(path), {}, {}, {}, {}});
    return int(m_pages.size()) - 1;
}

bool ProjectIndex::inProject(int page) const
{
    // Lone pages are appended after the project pages, so any index below m_projectPages is a
    // project page.
    return page < m_projectPages;
}

PageText ProjectIndex::textOf(int page) const
{
    return m_source(m_pages[std::size_t(page)].file.path);
}

ProjectIndex::Scan ProjectIndex::scanned(const PageText &text)
{
    // A text with no bytes yields its problem and no symbols.
    Scan scan{text.problem, {}};
    if (!text.bytes)
        return scan;
    const QByteArray bytes = codePage932(text);
    Sink sink([&scan](const scenario::Symbol &symbol) {
        if (isKept(symbol.kind, symbol.commandNumber))
            scan.kept.push_back({symbol.kind, symbol.name, symbol.line + 1, symbol.column + 1, int(symbol.length),
                                 symbol.commandNumber});
    });
    scenario::scanSymbols(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                          scenario::Encoding::ShiftJis, sink);
    // Kept as long as the page is unchanged: a long page has hundreds of
    // thousands of them.
    scan.kept.shrink_to_fit();
    return scan;
}

void ProjectIndex::rebuildFunctions()
{
    // Built over every page in index order, so a name's first spot is its first definition on the
    // lowest page index. definitionAt and functionParameters use only that first spot.
    m_functions.clear();
    for (std::size_t index = 0; index < m_pages.size(); ++index)
        for (const Kept &kept : m_pages[index].kept)
            if (kept.kind == SymbolKind::FunctionDefinition)
                m_functions[kept.name].push_back({int(index), kept.line, kept.column});
}

QList<int> ProjectIndex::take(int pageIndex, Scan scan)
{
    // The whole function table is rebuilt because this page may have gained or lost definitions;
    // only this page is checked again and reported as changed.
    Page &page = m_pages[std::size_t(pageIndex)];
    page.problem = std::move(scan.problem);
    page.kept = std::move(scan.kept);
    rebuildFunctions();
    page.marks = check(page);
    return {pageIndex};
}

ProjectIndex::CompileInput ProjectIndex::compileInput(scompiler::Version version) const
{
    // A snapshot of every page's entry and current text, in page order. compiled reads only this
    // input, and takeCompiled matches its results to pages by index.
    CompileInput input{version, m_projectPages, {}, {}};
    for (const Page &page : m_pages) {
        input.entries.push_back(page.file.entry);
        input.texts.push_back(m_source(page.file.path));
    }
    return input;
}

namespace {

// The marks of the compiler's messages on one page: each over the name or
// sign it is said of.
QList<TextMark> marksOf(const std::vector<scompiler::Diagnostic> &diagnostics, std::size_t page,
                        const std::string &text, bool alone)
{
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            lineStarts.push_back(i + 1);
    QList<TextMark> marks;
    for (const scompiler::Diagnostic &d : diagnostics) {
        // A document compiled alone drops the messages that need the whole project.
        if (d.page != page || (alone && d.needsProject))
            continue;
        // A line number beyond the last line start puts the mark at the end of the text.
        const std::size_t at = std::size_t(d.line) <= lineStarts.size()
                                   ? lineStarts[std::size_t(d.line) - 1] + std::size_t(d.column) - 1 : text.size();
        std::size_t end = at;
        // The mark runs to the next blank, line end or sign in this set, so it covers the name or
        // word the message is about. At a sign the length is 0, and markAt widens it to 1.
        while (end < text.size() && !std::strchr(" \t\r\n:,;$!()[]{}<>=+-*/%&|^'\"", text[end]))
            ++end;
        const bool warning = d.warning;
        // A mark's kind says it is a warning; its reason need not.
        QString reason = QString::fromStdString(d.message);
        // The prefix is four UTF-16 units: two characters, a colon and a space.
        if (warning && reason.startsWith(QStringLiteral("警告: ")))
            reason = reason.mid(4);
        marks.append(markAt(d.line, d.column, int(end - at), warning ? TextMark::Kind::Warning : TextMark::Kind::Error,
                            reason));
    }
    return marks;
}

} // namespace

std::vector<QList<TextMark>> ProjectIndex::compiled(const CompileInput &input)
{
    // Every page's entry and text are encoded to code page 932 for the compiler; a page with no
    // bytes is given empty text.
    std::vector<scompiler::Source> sources;
    for (std::size_t i = 0; i < input.texts.size(); ++i) {
        const PageText &text = input.texts[i];
        sources.push_back({cp932::encode(input.entries[i]).toStdString(),
                           text.bytes ? codePage932(text).toStdString() : std::string()});
    }
    std::vector<QList<TextMark>> marks(sources.size());
    const std::size_t projectPages = std::size_t(input.projectPages);
    if (projectPages > 0) {
        // Only the first projectPages sources go into the project's compile, so lone documents
        // never change the project's diagnostics.
        const std::vector<scompiler::Source> project(sources.begin(), sources.begin() + std::ptrdiff_t(projectPages));
        const scompiler::Result result = scompiler::compile(project, input.version, false);
        for (std::size_t page = 0; page < projectPages; ++page)
            marks[page] = marksOf(result.diagnostics, page, sources[page].text, false);
    }
    // A document alone is compiled by itself while it is of a size authors
    // write; a long one (a generated or pasted text of megabytes) is left
    // to the build, so that typing in it never waits on its copies.
    constexpr std::size_t kLongDocument = 2 << 20;
    // Each lone document is compiled as a project of one page, so its diagnostics are all on page
    // 0. A source longer than kLongDocument, 2 << 20 = 2,097,152 bytes, keeps an empty list of
    // marks.
    for (std::size_t page = projectPages; page < sources.size(); ++page) {
        if (sources[page].text.size() > kLongDocument)
            continue;
        const scompiler::Result result = scompiler::compile({sources[page]}, input.version, false);
        marks[page] = marksOf(result.diagnostics, 0, sources[page].text, true);
    }
    return marks;
}

QList<int> ProjectIndex::takeCompiled(std::vector<QList<TextMark>> marks)
{
    QList<int> changed;
    // Pages whose compiler marks are unchanged are skipped, so the indices returned are only those
    // whose findings must be shown again. Pages beyond the results' count are left untouched.
    for (std::size_t index = 0; index < m_pages.size() && index < marks.size(); ++index) {
        Page &page = m_pages[index];
        if (page.compilerMarks == marks[index])
            continue;
        page.compilerMarks = std::move(marks[index]);
        page.marks = check(page);
        changed.append(int(index));
    }
    return changed;
}

std::optional<int> ProjectIndex::pageNamed(const std::string &name) const
{
    // Only the file-name part, lower-cased, is looked up, matching the keys that setPages built.
    const auto found = m_pageNames.constFind(folders::fileNameOf(nameText(name)).toLower());
    if (found == m_pageNames.constEnd())
        return std::nullopt;
    return *found;
}

// The compiler's marks, and a warning for each command the catalogue lacks
// where the compiler has not refused it already.
QList<TextMark> ProjectIndex::check(const Page &page) const
{
    // Starts from the compiler's marks and adds a warning for each kept command word, unless a
    // compiler mark already begins at its line and column. The stable sort keeps marks at the same
    // place in the order they were added.
    QList<TextMark> marks = page.compilerMarks;
    const auto compilerSaid = [&page](const Kept &kept) {
        return std::any_of(page.compilerMarks.begin(), page.compilerMarks.end(), [&kept](const TextMark &m) {
            return m.line == kept.line && m.column == kept.column;
        });
    };
    for (const Kept &kept : page.kept)
        if (kept.kind == SymbolKind::CommandWord && !compilerSaid(kept))
            marks.append(markAt(kept.line, kept.column, kept.length, TextMark::Kind::Warning,
                                QStringLiteral("コマンド \"%1\" はコマンド一覧にありません").arg(nameText(kept.name))));
    std::stable_sort(marks.begin(), marks.end(), [](const TextMark &a, const TextMark &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return marks;
}

PageSummary ProjectIndex::summary(int pageIndex) const
{
    const Page &page = m_pages[std::size_t(pageIndex)];
    // The outline gets only label and function definitions, in kept order, together with the
    // page's current marks.
    PageSummary summary{page.file.number, page.file.entry, page.file.path, page.problem, {}, page.marks};
    for (const Kept &kept : page.kept) {
        if (kept.kind == SymbolKind::LabelDefinition)
            summary.definitions.append({Definition::Kind::Label, nameText(kept.name), kept.line, kept.column});
        else if (kept.kind == SymbolKind::FunctionDefinition)
            summary.definitions.append({Definition::Kind::Function, nameText(kept.name), kept.line, kept.column});
    }
    return summary;
}

QStringList ProjectIndex::functionNames() const
{
    QStringList names;
    // The table's keys are raw code page 932 bytes; they are sorted after decoding, so the order
    // follows the decoded text.
    names.reserve(qsizetype(m_functions.size()));
    for (const auto &[name, spots] : m_functions)
        names.append(nameText(name));
    names.sort();
    return names;
}

Findings ProjectIndex::findingsOf(int pageIndex) const
{
    const Page &page = m_pages[std::size_t(pageIndex)];
    // A page outside the project is named by its file.
    const QString title = page.file.number > 0 ? page.file.entry : folders::fileNameOf(page.file.path);
    Findings found;
    found.reserve(page.marks.size());
    for (const TextMark &mark : page.marks)
        found.append({{page.file.path, mark.line, mark.column}, title, mark.kind, mark.reason});
    return found;
}

std::optional<QStringList> ProjectIndex::functionParameters(const QString &name) const
{
    // The name is encoded back to code page 932 to match the byte keys, and only the first
    // definition's parameters are read.
    const auto spots = m_functions.find(cp932::encode(name).toStdString());
    if (spots == m_functions.end())
        return std::nullopt;
    const Spot &spot = spots->second.front();
    const std::vector<Kept> &kept = m_pages[std::size_t(spot.page)].kept;
    // The parameters are kept right after their definition.
    auto at = std::find_if(kept.begin(), kept.end(), [&](const Kept &k) {
        return k.kind == SymbolKind::FunctionDefinition && k.line == spot.line && k.column == spot.column;
    });
    QStringList parameters;
    // When the definition is not among the kept entries, an empty list is returned rather than
    // nothing.
    if (at == kept.end())
        return parameters;
    // The parameters are the unbroken run of FunctionParameter entries after the definition.
    for (++at; at != kept.end() && at->kind == SymbolKind::FunctionParameter; ++at)
        parameters.append(nameText(at->name));
    return parameters;
}

Place ProjectIndex::placeOf(const Spot &spot) const
{
    return {m_pages[std::size_t(spot.page)].file.path, spot.line, spot.column};
}

void ProjectIndex::walk(int onlyPage,
                        const std::function<bool(int, const scenario::Symbol &, std::string_view)> &visit) const
{
    // An onlyPage below 0 walks every page. Each page's text is fetched and scanned again, and a
    // page with no bytes is skipped.
    const int first = onlyPage < 0 ? 0 : onlyPage;
    const int last = onlyPage < 0 ? pageCount() - 1 : onlyPage;
    for (int index = first; index <= last; ++index) {
        const PageText text = m_source(m_pages[std::size_t(index)].file.path);
        if (!text.bytes)
            continue;
        const QByteArray bytes = codePage932(text);
        const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
        bool going = true;
        // When visit returns false, the rest of this page's symbols are ignored and the pages
        // after it are not scanned.
        Sink sink([&](const scenario::Symbol &symbol) {
            if (going)
                going = visit(index, symbol, view);
        });
        scenario::scanSymbols(view, scenario::Encoding::ShiftJis, sink);
        if (!going)
            return;
    }
}

std::optional<ProjectIndex::Kept> ProjectIndex::symbolAt(int page, int line, int column) const
{
    // The caret right after a name still stands on it.
    std::optional<Kept> found;
    walk(page, [&](int, const scenario::Symbol &symbol, std::string_view) {
        // The walk ends at the first symbol on a later line. Example: a name at column 5 (from 1)
        // with length 3 matches caret columns 5 to 8. A later match on the same line replaces an
        // earlier one, so a caret between two adjacent names picks the second.
        if (symbol.line + 1 > line)
            return false;
        if (symbol.line + 1 == line && column >= symbol.column + 1
            && column <= symbol.column + 1 + int(symbol.length))
            found = Kept{symbol.kind, symbol.name, symbol.line + 1, symbol.column + 1, int(symbol.length),
                         symbol.commandNumber};
        return true;
    });
    return found;
}

std::optional<Place> ProjectIndex::definitionAt(int pageIndex, int line, int column) const
{
    const std::optional<Kept> symbol = symbolAt(pageIndex, line, column);
    // A return written with the name "0" leads nowhere.
    if (!symbol || isReturn(symbol->name))
        return std::nullopt;
    const Page &page = m_pages[std::size_t(pageIndex)];
    auto keptIn = [&](const Page &p, SymbolKind kind) -> const Kept * {
        for (const Kept &kept : p.kept)
            if (kept.kind == kind && kept.name == symbol->name)
                return &kept;
        return nullptr;
    };
    // A label resolves only on its own page, to the first LabelDefinition with that name.
    if (isLabelKind(symbol->kind)) {
        if (const Kept *label = keptIn(page, SymbolKind::LabelDefinition))
            return Place{page.file.path, label->line, label->column};
        return std::nullopt;
    }
    // A function resolves to the first spot that rebuildFunctions recorded, whichever page it is
    // on.
    if (isFunctionKind(symbol->kind)) {
        const auto spots = m_functions.find(symbol->name);
        if (spots == m_functions.end())
            return std::nullopt;
        return placeOf(spots->second.front());
    }
    // A page name is first matched against the header's entries, then against a file in the same
    // folder whose name matches ignoring case.
    if (isPageKind(symbol->kind)) {
        if (const std::optional<int> target = pageNamed(symbol->name))
            return Place{m_pages[std::size_t(*target)].file.path, 1, 1};
        // A file beside the page that the header does not list is still there to open.
        const QString beside = folders::findIgnoringCase(folders::folderOf(page.file.path), nameText(symbol->name));
        if (QFileInfo(beside).isFile())
            return Place{beside, 1, 1};
        return std::nullopt;
    }
    // Other kinds, such as command words, have no definition to go to.
    if (!isVariableKind(symbol->kind))
        return std::nullopt;
    // A constant anywhere, this page first; then a parameter of the function
    // the name stands in; then the first place the name is written.
    std::vector<int> order{pageIndex};
    // Example: with four pages and pageIndex 2, constants are looked for in pages 2, 0, 1 and then
    // 3.
    for (int index = 0; index < pageCount(); ++index)
        if (index != pageIndex)
            order.push_back(index);
    for (int index : order)
        if (const Kept *constant = keptIn(m_pages[std::size_t(index)], SymbolKind::ConstantDefinition))
            return Place{m_pages[std::size_t(index)].file.path, constant->line, constant->column};
    const Kept *parameter = nullptr;
    const Kept *function = nullptr;
    // Kept entries are read up to the symbol's line. Each FunctionDefinition clears the candidate,
    // so a match is a parameter of the last function defined before that point.
    for (const Kept &kept : page.kept) {
        if (kept.line > symbol->line)
            break;
        if (kept.kind == SymbolKind::FunctionDefinition)
            function = &kept, parameter = nullptr;
        else if (function && kept.kind == SymbolKind::FunctionParameter && kept.name == symbol->name)
            parameter = &kept;
    }
    if (parameter)
        return Place{page.file.path, parameter->line, parameter->column};
    std::optional<Place> first;
    // As a last resort, the first variable-kind use of the name in page order is taken; returning
    // !first stops the walk once it is found.
    walk(-1, [&](int index, const scenario::Symbol &found, std::string_view) {
        if (isVariableKind(found.kind) && found.name == symbol->name)
            first = Place{m_pages[std::size_t(index)].file.path, found.line + 1, found.column + 1};
        return !first;
    });
    return first;
}

std::optional<ProjectIndex::References> ProjectIndex::referencesAt(int pageIndex, int line, int column) const
{
    const std::optional<Kept> symbol = symbolAt(pageIndex, line, column);
    if (!symbol || isReturn(symbol->name))
        return std::nullopt;
    // The result carries the name with its kind's sign. Labels are searched only on this page and
    // every other kind over all pages. Page names match ignoring case, and all other names by
    // their exact bytes.
    References references{signedName(symbol->kind, symbol->name), {}};
    const bool pageNames = isPageKind(symbol->kind);
    walk(isLabelKind(symbol->kind) ? pageIndex : -1, [&](int index, const scenario::Symbol &found, std::string_view text) {
        if (sameFamily(found.kind, symbol->kind)
            && (pageNames ? samePageName(found.name, symbol->name) : found.name == symbol->name))
            references.uses.append({{m_pages[std::size_t(index)].file.path, found.line + 1, found.column + 1},
                                    index,
                                    lineTextOf(text, found)});
        return true;
    });
    return references;
}

} // namespace project
