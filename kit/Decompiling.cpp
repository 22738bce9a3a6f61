#include "Decompiling.h"

#include "Ald.h"
#include "Compiling.h"
#include "Decompiler.h"
#include "ErrorTexts.h"
#include "PosixFile.h"
#include "Sjis.h"
#include "Symbols.h"
#include "ToolFrame.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace decompiling {

namespace {

using toolframe::Failure;
namespace ald = engine::ald;
namespace sjis = scompiler::sjis;
using sdecompiler::Version;

// Folds only ASCII A–Z; every other byte stays as it is, so the case-blind comparisons in this
// file fold ASCII letters only.
std::string lower(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return text;
}

// stat follows links, so a link to a folder counts as a folder; any stat failure gives false.
bool isFolder(const std::string &path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Skips "." and ".." and sorts bytewise, so every later walk over a folder's names runs in a fixed
// order; throws when the folder cannot be opened.
std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        throw Failure(errortexts::cannotListFolder(folder, errno));
    while (const dirent *e = ::readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.emplace_back(e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Prefixes the current folder to a relative path, or "." if getcwd fails, and trims trailing
// slashes but keeps a lone "/"; with the current folder /home/a, "proj/" becomes "/home/a/proj".
std::string absolute(const std::string &path)
{
    std::string full = path;
    if (path.empty() || path[0] != '/') {
        char here[PATH_MAX];
        full = std::string(getcwd(here, sizeof here) ? here : ".") + '/' + path;
    }
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    return full;
}

// realpath resolves links and ".." only for a path that exists; otherwise the unresolved absolute
// form is returned.
std::string resolved(const std::string &path)
{
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : absolute(path);
}

// What the decompiler made, so that a failure takes it all back.
class Written
{
public:
    // A Failure thrown out of run unwinds the GameReader that owns this object, and this removes
    // everything recorded.
    ~Written()
    {
        if (!m_kept)
            undo();
    }
    void keep() { m_kept = true; }

    // Makes missing ancestors first, recursing up to the root, and records only the folders it
    // created, so undo never removes a folder that already existed. With /a existing, "/a/b/c"
    // records "/a/b" and then "/a/b/c".
    void folder(const std::string &path)
    {
        if (isFolder(path))
            return;
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0)
            folder(path.substr(0, slash));
        if (::mkdir(path.c_str(), 0777) != 0)
            throw Failure(errortexts::cannotWrite(path, errno));
        m_made.push_back(path);
    }

    // A new file; with seconds, its modification time.
    void file(const std::string &path, std::string_view bytes, int64_t seconds = -1)
    {
        // Callers pass paths under the absolute project folder, so there is always a slash to cut
        // at.
        folder(path.substr(0, path.rfind('/')));
        // O_EXCL makes an existing file an error instead of overwriting it, and the path is
        // recorded only after this open succeeds, so undo removes only files made here.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            throw Failure(errortexts::cannotWrite(path, errno));
        // Recorded before writing, so a failed write or close still has the partial file removed.
        m_made.push_back(path);
        int error = posixfile::writeWhole(fd, bytes.data(), bytes.size());
        if (!error && seconds >= 0) {
            const timespec times[2] = {{seconds, 0}, {seconds, 0}};
            // Sets both access and modification time to the given seconds.
            if (::futimens(fd, times) != 0)
                error = errno;
        }
        // A close error is reported only when no earlier error occurred.
        if (::close(fd) != 0 && !error)
            error = errno;
        if (error)
            throw Failure(errortexts::cannotWrite(path, error));
    }

private:
    void undo()
    {
        // Reverse order removes files before the folders holding them and children before parents.
        // unlink fails on a folder, so rmdir is tried then; the errors of both are ignored.
        for (auto made = m_made.rbegin(); made != m_made.rend(); ++made)
            if (::unlink(made->c_str()) != 0)
                ::rmdir(made->c_str());
    }

    std::vector<std::string> m_made;
    bool m_kept = false;
};

// The volumes of one archive, by number, and the kind the letter before the
// volume's gives ('S' scenario, 'G' pictures, 'M' music, 'W' waves, …).
struct ArchiveSet
{
    // Upper-cased letter before the volume letter.
    char kind = 0;
    // Ordered by number, so firstName is the lowest-numbered volume.
    std::map<int, std::string> volumes;  // number, file name
    // Needs at least one volume, which archiveSets ensures because a set is made only when a
    // volume is added to it.
    std::string firstName() const { return volumes.begin()->second; }
};

bool isArchiveName(const std::string &name)
{
    // Needs more than six bytes, an ".ald" extension in any case, and a positive volume from
    // ald::volumeOfName.
    return name.size() > 6 && lower(name.substr(name.size() - 4)) == ".ald" && ald::volumeOfName(name) > 0;
}

std::vector<ArchiveSet> archiveSets(const std::string &folder, const std::vector<std::string> &names)
{
    std::map<std::string, ArchiveSet> sets;
    for (const std::string &name : names) {
        // Folders with archive-like names are skipped.
        if (!isArchiveName(name) || isFolder(folder + '/' + name))
            continue;
        // Index of the volume letter just before ".ald". For "GameSA.ALD", letter is 5, the key is
        // "games" and the kind is 'S', so "GameSB.ALD" joins the same set.
        const std::size_t letter = name.size() - 5;
        ArchiveSet &set = sets[lower(name.substr(0, letter))];
        set.kind = char(std::toupper(static_cast<unsigned char>(name[letter - 1])));
        set.volumes.emplace(ald::volumeOfName(name), name);
    }
    // The output follows the order of the lowercased keys.
    std::vector<ArchiveSet> out;
    for (auto &[key, set] : sets)
        out.push_back(std::move(set));
    return out;
}

struct Member
{
    uint32_t link = 0;
    int volume = 1;
    std::string name;  // code page 932
    int64_t modified = 0;
    std::string data;
};

// Every member of the set, by link number.
std::vector<Member> readSet(const std::string &folder, const ArchiveSet &set)
{
    std::vector<Member> members;
    for (const auto &[number, name] : set.volumes) {
        const std::string path = folder + '/' + name;
        try {
            // Each volume is read on its own; member bytes are fetched by offset and size from the
            // volume file.
            const ald::FileSource source(path);
            const ald::Volume volume = ald::readVolume(source, number);
            for (const ald::Member &m : volume.members) {
                Member member{m.link, number, m.name, ald::unixSeconds(m.fileTime), std::string(m.dataSize, '\0')};
                if (!source.read(m.dataOffset, member.data.data(), m.dataSize))
                    throw engine::BrokenData("member " + std::to_string(m.link) + " lies past the end");
                members.push_back(std::move(member));
            }
        } catch (const engine::BrokenData &e) {
            throw Failure("アーカイブ \"" + path + "\" は壊れています (" + e.what() + ")");
        }
    }
    std::sort(members.begin(), members.end(), [](const Member &a, const Member &b) { return a.link < b.link; });
    // After sorting, equal links sit side by side, so one pass finds any link stored twice.
    for (std::size_t i = 1; i < members.size(); ++i)
        if (members[i].link == members[i - 1].link)
            throw Failure("アーカイブ \"" + folder + '/' + set.firstName() + "\" のリンク番号 " +
                          std::to_string(members[i].link) + " が二つのボリュームにあります");
    return members;
}

std::string inCodePage(const std::string &utf8, const std::string &what)
{
    std::string out;
    // Paths written into header text must be in code page 932; a character without an equivalent
    // throws with `what` naming the value.
    if (!sjis::fromUtf8(utf8, out))
        throw Failure(what + " \"" + utf8 + "\" には Shift-JIS で表せない文字があります");
    return out;
}

// Converts a code page 932 name to the file system's UTF-8 form, with any backslash turned into a
// slash.
std::string onDisk(const std::string &codePageName)
{
    std::string name = sjis::toUtf8(codePageName);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool writableName(const std::string &part)
{
    // Rejects empty and dot parts, bytes that are not valid code page 932, any of the listed
    // characters (':' drops a drive part such as "C:"), a leading '#' or space, a trailing space,
    // and control bytes.
    if (part.empty() || part == "." || part == ".." || sjis::firstInvalid(part) != std::string::npos)
        return false;
    if (part.find_first_of(";:*?\"<>|") != std::string::npos || part[0] == '#' || part[0] == ' ' || part.back() == ' ')
        return false;
    return std::none_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The parts of a stored name that can be written below the project folder,
// joined with '/' (which the compiler stores as '\'): no empty, "." or ".." parts, no drive; "" when none is
// left.
std::string safeEntry(const std::string &stored)
{
    std::string entry, part;
    // Runs one byte past the end with a virtual '\\', so the last part is flushed like the others.
    for (std::size_t i = 0; i <= stored.size(); ++i) {
        const char c = i < stored.size() ? stored[i] : '\\';
        // A lead byte and its following byte stay together, so a trail byte equal to '\\' is not
        // taken as a separator. "..\\src\\A.ADV" gives "src/A.ADV"; "C:\\x.adv" gives "x.adv".
        if (i < stored.size() && sjis::isLead(static_cast<unsigned char>(c)) && i + 1 < stored.size()) {
            part += c;
            part += stored[++i];
            continue;
        }
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        if (writableName(part))
            entry += (entry.empty() ? "" : "/") + part;
        part.clear();
    }
    return entry;
}

// A name like `name` that is not among `taken` (compared without regard to
// case): a number before its extension when it is.
std::string unclashed(const std::string &name, std::set<std::string> &taken)
{
    std::string candidate = name;
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // Cuts at the last dot only when it lies after the last slash, so "d.v/file" takes its number
    // at the end.
    const std::size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : name.size();
    // With "a.adv" taken, the result is "a~2.adv", then "a~3.adv"; the result is itself recorded
    // as taken.
    for (int n = 2; taken.count(lower(candidate)); ++n)
        candidate = name.substr(0, cut) + "~" + std::to_string(n) + name.substr(cut);
    taken.insert(lower(candidate));
    return candidate;
}

// Turns the stored name's separators into '/', skipping trail bytes, so it can be compared with an
// entry to detect a rename.
std::string storedWithSlashes(const std::string &stored)
{
    std::string name = stored;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (sjis::isLead(static_cast<unsigned char>(name[i])))
            ++i;
        else if (name[i] == '\\')
            name[i] = '/';
    }
    return name;
}

// Puts CRLF after every line, the last one included.
std::string joinLines(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines)
        out += line + "\r\n";
    return out;
}

// The value written as System in Vesk.ini; any version other than 3.5 or 3.6 maps to "3".
const char *systemTag(Version v)
{
    return v == Version::System35 ? "1" : v == Version::System36 ? "2" : "3";
}

const char *versionName(Version v)
{
    return v == Version::System35 ? "3.5" : v == Version::System36 ? "3.6" : "3.8";
}

// Any read failure gives an empty string, which readSymbols then receives.
std::string readOptional(const std::string &path)
{
    std::string bytes;
    return posixfile::readFile(path, bytes) == 0 ? bytes : std::string();
}

// The file among names that is `wanted` without regard to case, or "".
std::string findName(const std::vector<std::string> &names, const std::string &wanted)
{
    // Returns the first case-blind match in the sorted names.
    for (const std::string &name : names)
        if (lower(name) == lower(wanted))
            return name;
    return {};
}

class GameReader
{
public:
    // The game path is resolved now; the project path is only made absolute here, because it may
    // not exist yet.
    GameReader(const std::string &gameFolder, const std::string &projectFolder, const Tell &tell)
        : m_game(resolved(gameFolder)), m_project(absolute(projectFolder)), m_tell(tell)
    {
    }

    void run()
    {
        // Fails before anything is written; only after the checks below is the project folder
        // made.
        checkFolders();
        const std::vector<std::string> names = namesIn(m_game);
        const std::string ain = findName(names, "System39.ain");
        if (!ain.empty())
            throw Failure("\"" + m_game + "\" は System 3.9 のゲームです (" + ain +
                          " があります)。キットがビルドできるのは System 3.5 から 3.8 までです");
        std::vector<ArchiveSet> sets = archiveSets(m_game, names);
        const auto scenario = std::find_if(sets.begin(), sets.end(), [](const ArchiveSet &s) { return s.kind == 'S'; });
        if (scenario == sets.end())
            throw Failure("\"" + m_game + "\" にはシナリオのアーカイブ (*SA.ALD) がありません");
        if (std::count_if(sets.begin(), sets.end(), [](const ArchiveSet &s) { return s.kind == 'S'; }) > 1)
            throw Failure("\"" + m_game + "\" にはシナリオのアーカイブが複数あります");
        // The project path is written into header text, so it must be expressible in code page
        // 932.
        m_codePageProject = inCodePage(m_project, "プロジェクトのフォルダ");

        m_written.folder(m_project);
        writeScenario(*scenario, names);
        for (const ArchiveSet &set : sets)
            if (set.kind != 'S')
                writeResources(set);
        // Runs after the archive sets, so it can exclude each of their volume names.
        copyOtherFiles(names, sets, *scenario);
        writeBaseHeader();
        // keep runs only after the last write; the notes are told after it, so they appear only on
        // success.
        m_written.keep();
        for (const std::string &note : m_notes)
            m_tell("注意: " + note);
        m_tell("完了: \"" + m_project + "/DIR.HED\" (System " + versionName(m_version) + ")");
    }

private:
    void checkFolders()
    {
        if (!isFolder(m_game))
            throw Failure("ゲームのフォルダ \"" + m_game + "\" がありません");
        if (isFolder(m_project)) {
            // An existing project folder must be empty. It is then resolved, so the containment
            // check below compares real locations.
            if (!namesIn(m_project).empty())
                throw Failure("フォルダ \"" + m_project + "\" は空ではありません。空のフォルダか新しいフォルダを選んでください");
            m_project = resolved(m_project);
        } else if (::access(m_project.c_str(), F_OK) == 0) {
            throw Failure("\"" + m_project + "\" はフォルダではありません");
        }
        // The trailing "/" keeps "/g2" from counting as inside "/g".
        if (m_project == m_game || m_project.rfind(m_game + "/", 0) == 0)
            throw Failure("プロジェクトのフォルダはゲームのフォルダの外に選んでください");
    }

    void writeScenario(const ArchiveSet &set, const std::vector<std::string> &names)
    {
        const std::vector<Member> members = readSet(m_game, set);
        std::vector<std::string> pages;
        for (const Member &m : members) {
            // Links must run 1, 2, 3 without gaps so that page i is link i+1; links 1, 2, 4 fail
            // at the missing 3.
            if (m.link != pages.size() + 1)
                throw Failure("シナリオのアーカイブ \"" + set.firstName() + "\" にリンク番号 " +
                              std::to_string(pages.size() + 1) + " のページがありません");
            pages.push_back(m.data);
        }
        // The first page's magic chooses m_version; an empty set or an unknown magic throws.
        if (pages.empty() || !sdecompiler::versionOfMagic(pages[0], m_version))
            throw Failure("シナリオのアーカイブ \"" + set.firstName() +
                          "\" の最初のページは System 3.5 から 3.8 のページではありません");
        // Pages whose first four bytes differ from the first page's are only noted, not rejected.
        for (std::size_t i = 1; i < pages.size(); ++i)
            if (pages[i].substr(0, 4) != pages[0].substr(0, 4))
                m_notes.push_back("ページ " + std::to_string(i + 1) + " の版は最初のページと違います");
        if (pages[0].substr(0, 4) == "S350" || pages[0].substr(0, 4) == "153S")
            m_notes.push_back("ページの版の印 " + pages[0].substr(0, 4) + " はキットのコンパイラが書かないため、見出しの 4 バイトが変わります");
        m_tell("シナリオ \"" + set.firstName() + "\": " + std::to_string(pages.size()) + " ページ (System " +
               versionName(m_version) + ")");

        // Symbols are looked up as the first volume's name plus ".symbols", case-blind; when there
        // is none, empty text is passed to readSymbols.
        const std::string symbolsFile = findName(names, set.firstName() + ".symbols");
        const sdecompiler::Symbols symbols =
            sdecompiler::readSymbols(symbolsFile.empty() ? std::string() : readOptional(m_game + '/' + symbolsFile));
        if (!symbolsFile.empty())
            m_tell("デバッグ情報 \"" + symbolsFile + "\" の名前を使います");
        const sdecompiler::Decompiled decompiled = sdecompiler::decompile(pages, m_version, symbols);
        m_notes.insert(m_notes.end(), decompiled.notes.begin(), decompiled.notes.end());

        // Drops the six bytes of volume letter and extension: "GameSA.ALD" gives "Game".
        m_name = inCodePage(set.firstName().substr(0, set.firstName().size() - 6), "アーカイブの名前");
        // Seeded with the header and settings names, so a source that would collide with one of
        // them is renamed instead of failing on O_EXCL.
        std::set<std::string> taken{"dir.hed", lower(m_name + "COMP.HED"), "vesk.ini"};
        std::vector<std::string> entries, links;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::string &stored = decompiled.sources[i].storedName;
            std::string entry = safeEntry(stored);
            if (entry.empty())
                entry = "page" + std::to_string(i + 1) + ".adv";
            entry = unclashed(entry, taken);
            // Any change from the stored name is noted, since the rebuilt page then carries the
            // new name.
            if (entry != storedWithSlashes(stored))
                m_notes.push_back("ページ " + std::to_string(i + 1) + " のソース名 \"" + sjis::toUtf8(stored) +
                                  "\" は \"" + sjis::toUtf8(entry) + "\" にしました (ページの見出しが変わります)");
            // The open compiler puts a page into another volume when its source asks.
            const std::string volume =
                members[i].volume == 1 ? std::string() : "pragma ald_volume " + std::to_string(members[i].volume) + ":\r\n";
            m_written.file(m_project + '/' + onDisk(entry), volume + decompiled.sources[i].text);
            entries.push_back(entry);
            // The object as the compiler names it, the member as the archive does.
            const std::string object = compiling::objectNameOf(entry);
            const std::size_t slash = object.rfind('/');
            links.push_back(std::to_string(members[i].volume) + "," +
                            (slash == std::string::npos ? std::string() : object.substr(0, slash + 1)) + members[i].name);
        }
        std::vector<std::string> header{"#SYSTEM35"};
        header.insert(header.end(), entries.begin(), entries.end());
        m_compilerHeader = m_name + "COMP.HED";
        m_written.file(m_project + '/' + onDisk(m_compilerHeader), joinLines(header));
        m_linkerHeader = "obj/" + m_name + "LINK.HED";
        m_written.file(m_project + '/' + onDisk(m_linkerHeader), joinLines(links));
        // Made here, so copies of game files and the #NL output path have their folder.
        m_written.folder(m_project + "/game");
        m_written.file(m_project + "/Vesk.ini", std::string("[VESK]\r\nSystem=") + systemTag(m_version) + "\r\n");
        // Kept for the #NL block of the base header.
        m_scenarioArchive = inCodePage(set.firstName(), "アーカイブの名前");
    }

    void writeResources(const ArchiveSet &set)
    {
        const std::vector<Member> members = readSet(m_game, set);
        // The first volume's name without ".ald", for example "GameGA", names the members' folder;
        // the code page form goes into the headers.
        const std::string folderName = set.firstName().substr(0, set.firstName().size() - 4);
        const std::string codePageFolder = inCodePage(folderName, "アーカイブの名前");
        const std::string folder = m_project + '/' + folderName + '/';
        // Seeded so that no member can take the folder's own LINK.HED.
        std::set<std::string> taken{"link.hed"};
        std::vector<std::string> lines;
        for (const Member &m : members) {
            std::string name = safeEntry(m.name);
            // Only the last part is kept, so members land directly in the folder; with no slash,
            // rfind gives npos and +1 wraps to 0, keeping the whole name.
            name = name.substr(name.rfind('/') + 1);
            if (name.empty())
                name = "member" + std::to_string(m.link);
            name = unclashed(name, taken);
            if (name != m.name)
                m_notes.push_back("\"" + set.firstName() + "\" のリンク番号 " + std::to_string(m.link) + " の名前 \"" +
                                  sjis::toUtf8(m.name) + "\" は \"" + sjis::toUtf8(name) + "\" にしました");
            // The member's archive time becomes the file's modification time.
            m_written.file(folder + onDisk(name), m.data, m.modified);
            // Members come sorted by unique link, so this only grows: the line for link n sits at
            // index n-1, and gaps become empty lines. Links 1 and 4 give "v,a", "", "", "v,d".
            lines.resize(m.link - 1);
            lines.push_back(std::to_string(m.volume) + "," + name);
        }
        // Makes the folder even when the set has no members to create it.
        m_written.folder(folder.substr(0, folder.size() - 1));
        m_written.file(folder + "LINK.HED", joinLines(lines));
        const std::string base = m_codePageProject + '/';
        // A base header of its own with one #NL block: linker header, member folder, and the
        // output archive in game/.
        m_written.file(m_project + '/' + folderName + "_DIR.HED",
                       joinLines({"#NL", base + codePageFolder + "/LINK.HED", base + codePageFolder + "/",
                                  base + "game/" + inCodePage(set.firstName(), "アーカイブの名前"), "AUTO"}));
        m_tell("アーカイブ \"" + set.firstName() + "\": " + std::to_string(members.size()) + " 個を \"" + folderName +
               "/\" に (リンクは " + folderName + "_DIR.HED)");
    }

    // The game's files that are no archive (nor the scenario's symbols,
    // which the compiler writes anew) go to the project's game folder.
    void copyOtherFiles(const std::vector<std::string> &names, const std::vector<ArchiveSet> &sets,
                        const ArchiveSet &scenario)
    {
        // The scenario's symbols are left out as well as every volume.
        std::set<std::string> archives{lower(scenario.firstName() + ".symbols")};
        for (const ArchiveSet &set : sets)
            for (const auto &[number, name] : set.volumes)
                archives.insert(lower(name));
        for (const std::string &name : names)
            if (!archives.count(lower(name)))
                copy(m_game + '/' + name, m_project + "/game/" + name);
    }

    void copy(const std::string &from, const std::string &to)
    {
        struct stat st = {};
        // lstat makes links skipped entirely; devices and other special files are skipped too.
        if (::lstat(from.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
            return;
        if (S_ISDIR(st.st_mode)) {
            m_written.folder(to);
            for (const std::string &name : namesIn(from))
                copy(from + '/' + name, to + '/' + name);
        } else if (S_ISREG(st.st_mode)) {
            std::string bytes;
            if (const int error = posixfile::readFile(from, bytes))
                throw Failure(errortexts::cannotRead(from, error));
            // Regular files keep their modification time; folders are not given one.
            m_written.file(to, bytes, st.st_mtim.tv_sec);
        }
    }

    void writeBaseHeader()
    {
        const std::string base = m_codePageProject + '/';
        const std::string end = "AUTO,END";
        // Absolute code page 932 paths: #CANT lists the compiler header, the source folder and the
        // object folder; #NL lists the linker header, the object folder and the scenario archive
        // in game/.
        m_written.file(m_project + "/DIR.HED",
                       joinLines({"", "#NAME", m_name, "", "", "#CANT", base + m_compilerHeader, base, base + "obj/", end,
                                  "", "", "#NL", base + m_linkerHeader, base + "obj/", base + "game/" + m_scenarioArchive,
                                  end, ""}));
    }

    std::string m_game, m_project, m_codePageProject;
    // Held by reference, so the caller's Tell must outlive the reader.
    const Tell &m_tell;
    Written m_written;
    Version m_version = Version::System35;
    std::string m_name, m_compilerHeader, m_linkerHeader, m_scenarioArchive;
    std::vector<std::string> m_notes;
};

} // namespace

void decompileGame(const std::string &gameFolder, const std::string &projectFolder, const Tell &tell)
{
    // If run throws, the temporary reader's destructor removes what it wrote before the exception
    // leaves.
    GameReader(gameFolder, projectFolder, tell).run();
}

} // namespace decompiling
