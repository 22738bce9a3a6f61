#pragma once

#include "Finding.h"
#include "PageSummary.h"
#include "ProjectLayout.h"
#include "Symbols.h"
#include "Version.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What the pages of a project define and use, kept up to date page by page:
// the outline, the checks, and the way from a name to its definition and its
// uses. Pages are read as code page 932 bytes through a text source (an open
// document's unsaved text, or the file on disk), each scanned whole when it
// is set and never again until it changes.
namespace project {

// A page's bytes, or nullopt with the reason when they cannot be had.
struct PageText
{
    std::optional<QByteArray> bytes;
    QString problem;
    // The bytes are an open document's UTF-8 form, taken as they are and
    // made code page 932 where they are scanned.
    bool editorForm = false;
};
using TextSource = std::function<PageText(const QString &path)>;

class ProjectIndex
{
public:
    explicit ProjectIndex(TextSource source);

    // A project's pages, or, with isProject false, documents taken alone
    // (their function calls and page jumps are then not checked: the pages
    // that would define them are unknown). Reads and scans every page.
    void setPages(const QList<PageFile> &pages, bool isProject);
    bool isProject() const { return m_isProject; }
    // The project's pages come first; documents alone follow.
    int projectPageCount() const { return m_projectPages; }
    int pageCount() const { return int(m_pages.size()); }
    // The page of a file, compared as the file itself; -1 when none.
    int pageOf(const QString &path) const;
    // Adds a page outside the project (number 0), or returns the page there is;
    // a page added is read when a scan of it is taken in.
    int addLonePage(const QString &path, const QString &title);

    // A symbol kept of a page, its line and column from 1.
    struct Kept
    {
        scenario::SymbolKind kind;
        std::string name;
        int line;
        int column;
        int length;
        int commandNumber;
    };
    // What the index keeps of a page's text. A page is read again in three
    // steps: its text through the text source, the scan of it, which any
    // thread may make, and the index taking the scan in.
    struct Scan
    {
        QString problem;
        std::vector<Kept> kept;   // definitions and what the checks look at
    };
    PageText textOf(int page) const;
    static Scan scanned(const PageText &text);
    // Returns the pages whose findings changed (the page itself always).
    QList<int> take(int page, Scan scan);

    // The compiler's findings: every page's text read (on the thread that
    // owns the index), compiled as the kit's compiler compiles the project
    // (on any thread), and taken in as the pages' marks. Documents alone are
    // compiled each by itself, without what only other pages can define.
    struct CompileInput
    {
        scompiler::Version version = scompiler::Version::System35;
        int projectPages = 0;
        std::vector<QString> entries;
        std::vector<PageText> texts;
    };
    CompileInput compileInput(scompiler::Version version) const;
    static std::vector<QList<TextMark>> compiled(const CompileInput &input);
    // Returns the pages whose marks changed.
    QList<int> takeCompiled(std::vector<QList<TextMark>> marks);

    // What the outline shows of a page, its definitions among it.
    PageSummary summary(int page) const;
    // The page's findings alone, for the marks in its text.
    const QList<TextMark> &marks(int page) const { return m_pages[std::size_t(page)].marks; }
    const PageFile &pageFile(int page) const { return m_pages[std::size_t(page)].file; }
    // The checks' findings on a page, in the order of its text.
    Findings findingsOf(int page) const;
    // The names of the functions the pages define, each once.
    QStringList functionNames() const;
    // The parameters of a function as its first definition names them;
    // nullopt when no page defines it.
    std::optional<QStringList> functionParameters(const QString &name) const;

    // The definition of the name under a place of a page: a label within its
    // page, a function or page across the project, a constant, or for a
    // variable the first place it is written.
    std::optional<Place> definitionAt(int page, int line, int column) const;

    struct Reference
    {
        Place place;
        int page = 0;
        QString lineText;
    };
    struct References
    {
        QString name;   // as the result list's title shows it, with its sign
        QList<Reference> uses;
    };
    // Every use of the name under a place (definitions included): a label in
    // its page, anything else across the project. nullopt when no name is there.
    std::optional<References> referencesAt(int page, int line, int column) const;

private:
    struct Page
    {
        PageFile file;
        QString key;   // the file itself, as pageOf() compares it
        QString problem;
        std::vector<Kept> kept;   // definitions and what the checks look at
        QList<TextMark> marks;
        QList<TextMark> compilerMarks;
    };

    QList<TextMark> check(const Page &page) const;
    void rebuildFunctions();
    std::optional<Kept> symbolAt(int page, int line, int column) const;
    // Walks every symbol of the pages (all when page < 0) in order, scanning
    // their texts again; stops when visit returns false.
    void walk(int onlyPage, const std::function<bool(int page, const scenario::Symbol &, std::string_view text)> &visit) const;
    std::optional<int> pageNamed(const std::string &name) const;
    bool inProject(int page) const;

    TextSource m_source;
    bool m_isProject = false;
    int m_projectPages = 0;   // the first pages; lone documents follow
    std::vector<Page> m_pages;
    struct Spot
    {
        int page, line, column;
    };
    Place placeOf(const Spot &spot) const;
    // Function name → where it is defined, in page order.
    std::unordered_map<std::string, std::vector<Spot>> m_functions;
    // A page's file name in lower case → the page.
    QHash<QString, int> m_pageNames;
};

} // namespace project
