/*
 * Compares vesk-compile with the open compiler on one project. layOut writes the project into a
 * folder: the sources and COMP.HED in src/, obj/LINK.HED, DIR.HED, and a Vesk.ini in the working
 * folder. runOpenCompiler then builds into oracle/, vesk-compile is run on DIR.HED, and
 * comparePages matches each page of the open compiler's TSA.ALD, and its debug symbols, against
 * vesk-compile's output. verdictOf joins these steps and turns any thrown exception into a
 * difference. compareAll and runSeeds spread verdictOf over inParallel's threads, each index
 * writing only its own slot, and runSeeds removes the folders of runs that went right.
 */
#include "Differential.h"

#include "Ald.h"
#include "Codec.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "Mutation.h"
#include "SettingsFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace compilerproof {

namespace {

// The open compiler's archive and debug symbols in oracle/.
const QString kOracleArchive = QStringLiteral("TSA.ALD");

// Every path derives from `folder` through default member initializers, which run in declaration
// order, so src must stay above compilerHeader: folder "/p" gives "/p/src/COMP.HED" and the
// archive "/p/game/TESTSA.ALD".
struct Layout
{
    QString folder;
    QString src = folder + QStringLiteral("/src/");
    QString obj = folder + QStringLiteral("/obj/");
    QString work = folder + QStringLiteral("/作業/");
    QString oracle = folder + QStringLiteral("/oracle/");
    QString dirHed = folder + QStringLiteral("/DIR.HED");
    QString compilerHeader = src + QStringLiteral("COMP.HED");
    QString archive = folder + QStringLiteral("/game/TESTSA.ALD");
};

QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

void layOut(const Project &project, const Layout &at)
{
    // The folder is removed first so that files of an earlier run, such as a stale object, cannot
    // take part in the comparison; src/ itself is made by writeBytes.
    QDir(at.folder).removeRecursively();
    for (const QString &f : {at.obj, at.work, at.oracle, at.folder + QStringLiteral("/game")})
        QDir().mkpath(f);
    writeBytes(at.compilerHeader, bytesOf(project.compilerHeader));
    for (const SourceFile &source : project.sources)
        writeBytes(at.src + cp932::decode(bytesOf(source.path)), bytesOf(source.bytes));
    QStringList objects;
    // LINK.HED names one object per header entry, in header order: the entry with its extension
    // changed to .sco.
    for (const QString &entry : compilerHeaderEntries(bytesOf(project.compilerHeader)))
        objects << folders::changeExtension(entry, QStringLiteral(".sco"));
    // Written as the editor writes them, but without its flushes to disk,
    // which would take most of the time of a comparison.
    writeBytes(at.obj + QStringLiteral("LINK.HED"), header::joinLines(header::linkerHeaderLines(objects)));
    writeBytes(at.dirHed, header::joinLines(header::dirHedLines({QStringLiteral("test"), at.compilerHeader, at.src,
                                                                 at.obj, at.obj + QStringLiteral("LINK.HED"), at.obj,
                                                                 at.archive})));
    writeBytes(SettingsFile(at.work).path(),
               profile::withValue({}, QStringLiteral("VESK"), QStringLiteral("System"), systemSetting(project.version)));
}

// Into oracle/, with the debug symbols.
ProgramRun runOpenCompiler(const Project &project, const Layout &at, const QString &openCompiler)
{
    // Runs with oracle/ as both working and output folder, which is where comparePages reads
    // TSA.ALD and its .symbols; the null path keeps this process's PATH.
    return runProgram(openCompiler,
               {QStringLiteral("-Es"), QStringLiteral("-s"), QString::fromLatin1(versionName(project.version)),
                QStringLiteral("-i"), at.compilerHeader, QStringLiteral("-o"), QStringLiteral("T"), QStringLiteral("-d"),
                at.oracle, QStringLiteral("-g")},
               at.oracle, QString());
}

QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

// Where two byte strings first differ, as a reader of a hex dump wants it.
QString firstDifference(const QByteArray &open, const QByteArray &vesk)
{
    // Steps to the first index where the bytes differ or one array ends, and byteAt shows a
    // missing byte as "end". For "ab" against "ac" the text is "at byte 0x1 the open compiler has
    // 62, vesk-compile 63 (sizes 2 and 2)".
    qsizetype at = 0;
    while (at < open.size() && at < vesk.size() && open[at] == vesk[at])
        ++at;
    const auto byteAt = [](const QByteArray &b, qsizetype i) {
        return i < b.size() ? QStringLiteral("%1").arg(uchar(b[i]), 2, 16, QLatin1Char('0')) : QStringLiteral("end");
    };
    return QStringLiteral("at byte 0x%1 the open compiler has %2, vesk-compile %3 (sizes %4 and %5)")
        .arg(at, 0, 16)
        .arg(byteAt(open, at), byteAt(vesk, at))
        .arg(open.size())
        .arg(vesk.size());
}

QString comparePages(const Project &project, const Layout &at)
{
    const std::string archive = QFile::encodeName(at.oracle + kOracleArchive).toStdString();
    const std::vector<engine::ald::Member> pages = engine::ald::listSet(archive);
    const QStringList entries = compilerHeaderEntries(bytesOf(project.compilerHeader));
    // Pages are matched to header entries by position, so the counts must agree before any page is
    // read.
    if (pages.size() != size_t(entries.size()))
        return QStringLiteral("the open compiler made %1 pages of %2 sources").arg(pages.size()).arg(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const std::vector<uint8_t> page = engine::ald::readMember(archive, 0, pages[size_t(i)].link);
        const QByteArray open(reinterpret_cast<const char *>(page.data()), qsizetype(page.size()));
        // The object is looked up ignoring letter case, and a missing one counts as a difference
        // rather than as an empty page.
        const QString object =
            folders::existingFileIgnoringCase(at.obj + folders::changeExtension(entries[i], QStringLiteral(".sco")));
        if (object.isEmpty())
            return QStringLiteral("vesk-compile left no object for %1").arg(entries[i]);
        const QByteArray vesk = readBytes(object);
        if (vesk != open)
            return QStringLiteral("page %1 (%2) differs: %3").arg(i + 1).arg(entries[i], firstDifference(open, vesk));
    }
    const QString symbols = at.archive + QStringLiteral(".symbols");
    // Debug symbols are compared only when vesk-compile wrote them beside its archive.
    if (QFile::exists(symbols)) {
        const QByteArray open = readBytes(at.oracle + kOracleArchive + QStringLiteral(".symbols"));
        const QByteArray vesk = readBytes(symbols);
        if (vesk != open)
            return QStringLiteral("the debug symbols differ: %1").arg(firstDifference(open, vesk));
    }
    return {};
}

// Both compilers' verdicts and the comparison; with openOnly, the open
// compiler's verdict alone.
Verdict verdictOf(const Project &project, const QString &folder, const Compilers &compilers, bool openOnly)
{
    Verdict verdict;
    try {
        const Layout at{folder};
        layOut(project, at);
        const ProgramRun open = runOpenCompiler(project, at, compilers.openCompiler);
        verdict.openAccepted = open.succeeded;
        verdict.openReport = open.report;
        // With openOnly, the vesk fields stay false and difference stays empty.
        if (openOnly)
            return verdict;
        const ProgramRun vesk = runProgram(compilers.veskCompile, {at.dirHed}, at.work, compilers.veskPath);
        verdict.veskAccepted = vesk.succeeded;
        verdict.veskReport = vesk.report;
        // When both refuse, difference stays empty; when they disagree, it quotes the first line
        // of the refusing compiler's report.
        if (open.succeeded && !vesk.succeeded)
            verdict.difference = QStringLiteral("the open compiler accepts, vesk-compile refuses: ") + firstLine(vesk.report);
        else if (!open.succeeded && vesk.succeeded)
            verdict.difference = QStringLiteral("the open compiler refuses, vesk-compile accepts: ") + firstLine(open.report);
        else if (open.succeeded)
            verdict.difference = comparePages(project, at);
    } catch (const std::exception &e) {
        // A std::exception, such as writeBytes failing to write, becomes the verdict's difference
        // instead of reaching the caller.
        verdict.difference = QStringLiteral("the comparison failed: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    return verdict;
}

} // namespace

ProgramRun runProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
                      const QString &path)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!path.isNull())
        environment.insert(QStringLiteral("PATH"), path);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    // Standard input is the null device, so a program that reads it gets end of file instead of
    // waiting out the minute.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // After a timeout the process is killed and waited for once more so it is not left running,
    // and the run counts as failed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {false, QStringLiteral("%1 did not finish within a minute").arg(program)};
    }
    const QString report = QString::fromUtf8(process.readAllStandardError());
    // A crash fails the run whatever its exit code; otherwise exit code 0 means success. The
    // report holds standard error only.
    if (process.exitStatus() != QProcess::NormalExit)
        return {false, QStringLiteral("%1 crashed\n").arg(program) + report};
    return {process.exitCode() == 0, report};
}

// Calls work(0) … work(count - 1) on a few threads at once: a comparison
// mostly waits for the compilers and the disk.
void inParallel(size_t count, const std::function<void(size_t)> &work)
{
    // Each worker takes the next index from the shared atomic counter until the index reaches
    // count, so each index is worked once. There are twice max(2, hardware_concurrency) workers:
    // 16 on 8 cores, or 4 when the count is unknown (0). work must therefore bear being called on
    // several threads at once.
    std::atomic<size_t> next = 0;
    std::vector<std::thread> workers(std::max(2u, std::thread::hardware_concurrency()) * 2);
    for (std::thread &worker : workers)
        worker = std::thread([&] {
            for (size_t i = next++; i < count; i = next++)
                work(i);
        });
    for (std::thread &worker : workers)
        worker.join();
}

Compilers Compilers::ofThisBuild()
{
    return {QStringLiteral(VESK_OPEN_COMPILER), QStringLiteral(VESK_COMPILE)};
}

bool Compilers::haveOpenCompiler() const
{
    return QFileInfo(openCompiler).isExecutable();
}

QString systemSetting(Version version)
{
    // An enum value outside the three gives an empty setting.
    switch (version) {
    case Version::System35: return QStringLiteral("1");
    case Version::System36: return QStringLiteral("2");
    case Version::System38: return QStringLiteral("3");
    }
    return {};
}

QStringList compilerHeaderEntries(const QByteArray &header)
{
    QStringList entries;
    bool inSources = false;
    // Lines are split at '\n' and trimmed, so CRLF headers work. A line starting with 0x1A ends
    // the header, ';' starts a comment, and each '#' line switches sections, turning sources on
    // only for #SYSTEM35. For example, "#SYSTEM35\r\na.adv ; x\r\n\r\n#X\r\nb.adv" gives only
    // a.adv.
    for (QByteArray line : header.split('\n')) {
        if (line.startsWith('\x1a'))
            break;
        if (const qsizetype comment = line.indexOf(';'); comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.startsWith('#'))
            inSources = line == "#SYSTEM35";
        else if (inSources && !line.isEmpty())
            entries << cp932::decode(line);
    }
    return entries;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Throws on a failed open or a short write; verdictOf turns that into a difference.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<Version> sampleVersion(const QString &commandLine)
{
    // Only these exact options match, with -g optional. The captured version must equal a name in
    // kVersions, so "-s 3.6" gives System36, while an unknown version or any other option gives
    // nullopt.
    static const QRegularExpression plain(
        QStringLiteral(R"(^\$ \S*xsys35c -Es -s (\S+) -i comp\.hed -o T -d out( -g)?$)"));
    const QRegularExpressionMatch match = plain.match(commandLine);
    for (Version version : kVersions)
        if (match.hasMatch() && match.captured(1) == QLatin1String(versionName(version)))
            return version;
    return std::nullopt;
}

Verdict compareCompilers(const Project &project, const QString &folder, const Compilers &compilers)
{
    return verdictOf(project, folder, compilers, false);
}

std::vector<Verdict> compareAll(const std::vector<Project> &projects, const QStringList &folders,
                                const Compilers &compilers)
{
    std::vector<Verdict> verdicts(projects.size());
    // Each index writes only its own verdict; folders must hold an entry for every project.
    inParallel(projects.size(), [&](size_t i) { verdicts[i] = verdictOf(projects[i], folders[qsizetype(i)], compilers, false); });
    return verdicts;
}

std::vector<SeedRun> runSeeds(Version version, uint32_t first, uint32_t last, const Compilers &compilers,
                              const QString &keepIn, bool openOnly)
{
    std::vector<SeedRun> runs;
    // The seed >= first test ends the loop when ++seed wraps round past the largest uint32_t to a
    // value below first.
    for (uint32_t seed = first; seed <= last && seed >= first; ++seed)
        for (const bool mutated : {false, true})
            runs.push_back({seed, mutated,
                            QStringLiteral("%1/%2 %3 seed %4")
                                .arg(keepIn, QLatin1String(mutated ? "mutated" : "valid"), QLatin1String(versionName(version)))
                                .arg(seed),
                            {}});
    inParallel(runs.size(), [&](size_t i) {
        SeedRun &r = runs[i];
        // Each run generates its project on its own worker; generation depends only on the seed
        // and the version, so the order of the threads does not change the projects.
        const Project valid = generateProject(r.seed, version);
        const Project project = r.mutated ? mutateProject(valid, r.seed) : valid;
        r.verdict = verdictOf(project, r.folder, compilers, openOnly);
        if (!r.wentWrong())
            QDir(r.folder).removeRecursively();
    });
    return runs;
}

} // namespace compilerproof
