/*
 * Compiles a scenario project. The base header's #CANT lines name the compiler header and the
 * object folder, and its #NL lines name the scenario archive; the compiler header lists the
 * sources. compile reads each source, compiles them all on a stack deep enough for their size, and
 * writes every diagnostic to stderr. It then writes one .sco per source and, when an archive is
 * named, a .symbols file beside it. An unreadable source, a failed compile or a failed write first
 * removes the outputs found for the entries, then throws a Failure.
 */
#include "Compiling.h"

#include "Compiler.h"
#include "ErrorTexts.h"
#include "PosixFile.h"
#include "Sjis.h"
#include "PlainSettings.h"
#include "ToolFrame.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace compiling {

namespace {

using toolframe::Failure;
namespace sjis = scompiler::sjis;

struct Entry
{
    std::string name;   // as listed, code page 932
    int line;           // in the compiler header
};

struct Project
{
    std::string compilerHeader;   // found, absolute
    std::string sourceFolder;     // the compiler header's, with its separator
    std::string objectFolder;     // with its separator
    std::string archive;          // the scenario archive, or "" when none is named
    std::vector<Entry> entries;
};

// A nonzero code from posixfile becomes a Failure carrying the errortexts message.
std::string readBytes(const std::string &path)
{
    std::string bytes;
    if (const int error = posixfile::readFile(path, bytes))
        throw Failure(errortexts::cannotRead(path, error));
    return bytes;
}

// Lines end in CR LF, a lone CR or a lone LF.
std::vector<std::string> splitLines(const std::string &bytes)
{
    // Example: "a\r\nb\rc\n" gives "a", "b", "c". No empty line follows the final break, but two
    // LFs in a row give an empty line between them.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        // A CR LF pair counts as one break; without the skip, the LF would yield a spurious empty
        // line.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

std::string lineAt(const std::vector<std::string> &lines, std::size_t index)
{
    // An index past the end reads as "", so a missing line after #CANT or #NL is treated like an
    // empty one.
    return index < lines.size() ? lines[index] : std::string();
}

[[noreturn]] void lineFailure(const std::string &path, std::size_t line, const std::string &message)
{
    throw Failure("\"" + path + "\" の " + std::to_string(line) + " 行目: " + message);
}

std::string absolute(const std::string &path)
{
    // Relative paths are resolved against the current working directory. If getcwd fails, for
    // instance on a path longer than the buffer, "." is used instead.
    if (!path.empty() && path[0] == '/')
        return path;
    char here[4096];
    return std::string(getcwd(here, sizeof here) ? here : ".") + '/' + path;
}

std::string withSeparator(const std::string &folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + '/';
}

bool isFile(const std::string &path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool sameIgnoringCase(const std::string &a, const std::string &b)
{
    // Only bytes A–Z are folded, by adding 32 (so 'Q' matches 'q'); every other byte must match
    // exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// The file at path, or else the one in its folder whose name differs only in
// letter case (headers are written on Windows too); "" when there is none.
std::string existingIgnoringCase(const std::string &path)
{
    if (isFile(path))
        return path;
    const std::string folder = posixfile::folderPart(path);
    const std::string name = posixfile::nameOf(path);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    // The first match in readdir order wins, so which of several case variants is returned is not
    // fixed.
    while (const dirent *e = ::readdir(dir)) {
        if (sameIgnoringCase(e->d_name, name) && isFile(folder + '/' + e->d_name)) {
            found = folder + '/' + e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string trimmed(std::string text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

// The sources of a compiler header: after "#SYSTEM35", every line that is
// not blank or a comment (";" to the end of the line) names a page.
std::vector<Entry> readEntries(const std::string &path)
{
    const std::vector<std::string> lines = splitLines(readBytes(path));
    if (trimmed(lineAt(lines, 0)) != "#SYSTEM35")
        lineFailure(path, 1, "1 行目が #SYSTEM35 ではありません");
    std::vector<Entry> entries;
    // The opening #SYSTEM35 line already starts the source section.
    bool inSources = true;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        // A line beginning with byte 0x1A ends the list, and nothing after it is read. The check
        // runs before trimming, so the byte counts only in the first column.
        if (!line.empty() && line[0] == '\x1A')
            break;
        // A comment starts at the first ';' anywhere on the line.
        line = trimmed(line.substr(0, line.find(';')));
        if (line.empty())
            continue;
        // Only #SYSTEM35 and #DLLHeader are accepted as section lines. Lines under #DLLHeader are
        // skipped until the next #SYSTEM35.
        if (line[0] == '#') {
            if (line != "#SYSTEM35" && line != "#DLLHeader")
                lineFailure(path, i + 1, "不明なセクションです: " + sjis::toUtf8(line));
            inSources = line == "#SYSTEM35";
            continue;
        }
        if (!inSources)
            continue;
        for (const Entry &before : entries)
            if (sameIgnoringCase(before.name, line))
                lineFailure(path, i + 1, "ソース \"" + sjis::toUtf8(line) + "\" は " + std::to_string(before.line)
                                             + " 行目にもあります");
        entries.push_back({line, int(i + 1)});
    }
    if (entries.empty())
        lineFailure(path, 2, "コンパイルするソースがありません");
    return entries;
}

Project readProject(const std::string &baseHeaderPath)
{
    const std::vector<std::string> lines = splitLines(readBytes(baseHeaderPath));
    std::optional<std::size_t> cant, nl;
    // Lines must match exactly, without trimming, and the last #CANT or #NL wins.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "#CANT")
            cant = i;
        else if (lines[i] == "#NL")
            nl = i;
    }
    if (!cant)
        throw Failure("\"" + baseHeaderPath + "\" に #CANT の行がありません");
    const std::string compilerHeader = sjis::toUtf8(lineAt(lines, *cant + 1));
    const std::string objectFolder = sjis::toUtf8(lineAt(lines, *cant + 3));
    if (compilerHeader.empty())
        lineFailure(baseHeaderPath, *cant + 2, "コンパイラヘッダの指定がありません");
    if (objectFolder.empty())
        lineFailure(baseHeaderPath, *cant + 4, "オブジェクトの出力先フォルダの指定がありません");

    Project project;
    // Relative paths here are resolved against the working directory, not the base header's
    // folder.
    project.compilerHeader = existingIgnoringCase(absolute(compilerHeader));
    if (project.compilerHeader.empty())
        lineFailure(baseHeaderPath, *cant + 2, "コンパイラヘッダ \"" + compilerHeader + "\" がありません");
    project.sourceFolder = withSeparator(posixfile::folderPart(project.compilerHeader));
    project.objectFolder = withSeparator(absolute(objectFolder));
    // The archive is the third line after #NL. A missing or empty line means no archive, and then
    // no debug symbols are built.
    if (nl && !lineAt(lines, *nl + 3).empty())
        project.archive = absolute(sjis::toUtf8(lineAt(lines, *nl + 3)));
    project.entries = readEntries(project.compilerHeader);
    return project;
}

std::string sourcePath(const Project &project, const Entry &entry)
{
    std::string name = sjis::toUtf8(entry.name);
    // Backslashes in listed names become subfolder separators under the compiler header's folder.
    std::replace(name.begin(), name.end(), '\\', '/');
    return project.sourceFolder + name;
}

std::string objectPath(const Project &project, const Entry &entry)
{
    // Example: entry "sub\\a.adv" maps to "<objectFolder>sub/a.sco".
    std::string name = sjis::toUtf8(objectNameOf(entry.name));
    std::replace(name.begin(), name.end(), '\\', '/');
    return project.objectFolder + name;
}

std::string symbolsPath(const Project &project)
{
    return project.archive.empty() ? std::string() : project.archive + ".symbols";
}

// Objects and symbols of an earlier build, found as the linker finds them.
void removeOutputs(const Project &project)
{
    for (const Entry &entry : project.entries) {
        // Lookup ignores case, as at 669, so leftover objects with differently cased names are
        // removed too. Unlink errors are ignored.
        const std::string object = existingIgnoringCase(objectPath(project, entry));
        if (!object.empty())
            ::unlink(object.c_str());
    }
    if (!project.archive.empty())
        ::unlink(symbolsPath(project).c_str());
}

void makeFolders(const std::string &path)
{
    // The search starts at index 1 so the root slash makes no empty folder. "/a/b/c.sco" creates
    // "/a" then "/a/b". mkdir errors such as an existing folder are ignored; a real failure shows
    // up when the file is written.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0777);
}

void write(const std::string &path, const std::string &bytes)
{
    makeFolders(path);
    if (const int error = posixfile::replace(path, bytes.data(), bytes.size()))
        throw Failure(errortexts::cannotWrite(path, error));
}

// A message as the kit output band reads it: the place, then the line with a
// caret under the place (tabs kept, so that it lines up).
std::string report(const std::string &file, const std::string &text, const scompiler::Diagnostic &d)
{
    std::string out = file + " line " + std::to_string(d.line) + " column " + std::to_string(d.column) + ": "
                      + d.message + '\n';
    std::size_t start = 0;
    // Steps to the start of 1-based line d.line by counting LFs. A line past the end leaves start
    // at npos, and only the place line is returned.
    for (int line = 1; line < d.line && start != std::string::npos; ++line) {
        start = text.find('\n', start);
        start = start == std::string::npos ? start : start + 1;
    }
    if (start == std::string::npos || start > text.size())
        return out;
    std::string line = text.substr(start, text.find('\n', start) - start);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Lines over 400 bytes are reported without the excerpt.
    if (line.size() > 400)
        return out;
    std::string caret;
    // d.column is 1-based, so column 5 gets four padding characters. Each byte before it becomes a
    // space, or a tab where the source has one.
    for (std::size_t i = 0; i + 1 < std::size_t(d.column) && i < line.size(); ++i)
        caret += line[i] == '\t' ? '\t' : ' ';
    return out + sjis::toUtf8(line) + '\n' + caret + "^\n";
}

// The compiler follows nested blocks and brackets by recursion, a level
// taking well under kStackPerByte of stack for each byte of source. Sources
// whose deepest nesting fits in half this thread's stack compile here;
// longer ones on a thread whose stack holds the deepest nesting accepted.
constexpr std::size_t kStackPerByte = 2048;
// The deep thread's stack is 1 GiB.
constexpr std::size_t kDeepStack = std::size_t(1) << 30;

struct CompileJob
{
    const std::vector<scompiler::Source> &sources;
    scompiler::Version version;
    bool withDebugSymbols;
    scompiler::Result result = {};
    // An exception cannot leave the thread's start routine, so it is caught here and rethrown on
    // the calling thread.
    std::exception_ptr failure = {};

    void run()
    {
        try {
            result = scompiler::compile(sources, version, withDebugSymbols);
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

bool fitsThisStack(const std::vector<scompiler::Source> &sources)
{
    std::size_t bytes = 0;
    for (const scompiler::Source &source : sources)
        bytes += source.text.size();
    rlimit stack{};
    // Example: an 8 MiB stack limit allows 8388608/2/2048 = 2048 bytes of source in place. An
    // unlimited limit or a failed getrlimit sends the job to the deep thread.
    return ::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
           && bytes < stack.rlim_cur / 2 / kStackPerByte;
}

// False when no such thread could be made.
bool runOnDeepStack(CompileJob &job)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, kDeepStack) == 0
                         && pthread_create(&thread, &attributes, [](void *data) -> void * {
                                static_cast<CompileJob *>(data)->run();
                                return nullptr;
                            }, &job) == 0;
    pthread_attr_destroy(&attributes);
    // Joining before returning keeps job, and the sources it references, alive for the whole
    // compile.
    if (started)
        pthread_join(thread, nullptr);
    return started;
}

scompiler::Result compileOnEnoughStack(const std::vector<scompiler::Source> &sources, scompiler::Version version,
                                       bool withDebugSymbols)
{
    CompileJob job{sources, version, withDebugSymbols};
    // If no deep thread can be made, the compile runs on the current stack anyway.
    if (fitsThisStack(sources) || !runOnDeepStack(job))
        job.run();
    if (job.failure)
        std::rethrow_exception(job.failure);
    return std::move(job.result);
}

} // namespace

std::string objectNameOf(const std::string &entry)
{
    const std::size_t slash = entry.find_last_of("/\\");
    const std::size_t dot = entry.rfind('.');
    // A dot counts only after the last separator. "a.adv" gives "a.sco", while "dir.v2\\a" keeps
    // its whole name: "dir.v2\\a.sco".
    const std::size_t end = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : entry.size();
    return entry.substr(0, end) + ".sco";
}

std::string systemVersion(const std::string &workingFolder, const std::string &ownFolder)
{
    // The working folder is asked before the program's own folder; a missing or blank value moves
    // on to the next. "2" maps to 3.6, "3" to 3.8, and any other value to 3.5.
    for (const std::string &folder : {workingFolder, ownFolder}) {
        std::string chosen;
        if (!plainsettings::readValue(folder, "VESK", "System", chosen) || trimmed(chosen).empty())
            continue;
        const std::string tag = trimmed(chosen);
        return tag == "2" ? "3.6" : tag == "3" ? "3.8" : "3.5";
    }
    return "3.5";
}

void compile(const std::string &baseHeaderPath, const std::string &ownFolder)
{
    const Project project = readProject(baseHeaderPath);
    scompiler::Version version = scompiler::Version::System35;
    char here[4096];
    // The working folder passed in is the current directory, or "." when getcwd fails.
    scompiler::parseVersion(systemVersion(getcwd(here, sizeof here) ? here : ".", ownFolder), version);

    std::vector<scompiler::Source> sources;
    sources.reserve(project.entries.size());
    for (const Entry &entry : project.entries) {
        std::string text;
        const std::string path = sourcePath(project, entry);
        // An unreadable source removes the outputs, then is reported at the compiler-header line
        // that names it.
        if (const int error = posixfile::readFile(path, text)) {
            removeOutputs(project);
            lineFailure(project.compilerHeader, std::size_t(entry.line), errortexts::cannotRead(path, error));
        }
        sources.push_back({entry.name, std::move(text)});
    }
    // Debug symbols are requested only when an archive is named, since they are written beside it.
    const scompiler::Result result = compileOnEnoughStack(sources, version, !project.archive.empty());
    std::string told;
    for (const scompiler::Diagnostic &d : result.diagnostics)
        told += report(sourcePath(project, project.entries[d.page]), sources[d.page].text, d);
    // Diagnostics are printed before the failure check, so warnings also appear after a successful
    // compile.
    std::fwrite(told.data(), 1, told.size(), stderr);
    std::fflush(stderr);
    if (result.failed) {
        removeOutputs(project);
        const auto errors = std::count_if(result.diagnostics.begin(), result.diagnostics.end(),
                                          [](const scompiler::Diagnostic &d) { return !d.warning; });
        // Only non-warnings are counted. "以上" ("or more") is added once the count reaches
        // scompiler::kMaxErrors.
        throw Failure("コンパイルに失敗しました（エラー " + std::to_string(errors) + " 個"
                      + (errors >= long(scompiler::kMaxErrors) ? "以上" : "") + "）");
    }
    try {
        for (std::size_t i = 0; i < project.entries.size(); ++i)
            write(objectPath(project, project.entries[i]), result.pages[i]);
        if (!project.archive.empty())
            write(symbolsPath(project), result.debugSymbols);
    } catch (const Failure &) {
        // A failed write removes every object, including ones just written, before the Failure is
        // rethrown.
        removeOutputs(project);
        throw;
    }
}

} // namespace compiling
