#include "RoundTrip.h"

#include "Ald.h"
#include "Codec.h"
#include "Differential.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace compilerproof {

namespace {

namespace ald = engine::ald;

// Keeps sections 0 to 2 of the text split on newlines, so a failure message quotes at most the
// first three lines of a tool's report.
QString firstLines(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 2);
}

// The members of one volume file as the engine reads them.
struct Volume
{
    // Stays false, with problem holding the exception text, when the engine's reader throws.
    bool readable = false;
    QString problem;
    // Both maps are keyed by the member's link.
    std::map<uint32_t, ald::Member> members;
    std::map<uint32_t, QByteArray> data;
};

// Any exception from the engine's reader is caught here, so an unreadable rebuilt volume becomes a
// reported difference instead of ending the whole comparison.
Volume readVolume(const QString &path)
{
    Volume v;
    try {
        const std::string file = QFile::encodeName(path).toStdString();
        const ald::FileSource source(file);
        const ald::Volume volume = ald::readVolume(source, ald::volumeOfName(file));
        for (const ald::Member &m : volume.members) {
            QByteArray data(qsizetype(m.dataSize), '\0');
            source.read(m.dataOffset, data.data(), m.dataSize);
            v.members[m.link] = m;
            v.data[m.link] = data;
        }
        v.readable = true;
    } catch (const std::exception &e) {
        v.problem = QString::fromLocal8Bit(e.what());
    }
    return v;
}

// The checks run in this order: the rebuilt volume is readable, the member counts match, then for
// each link in ascending order its name, its data and, if asked, its time.
QString compareVolumes(const QString &name, const Volume &original, const Volume &rebuilt, bool withTimes)
{
    if (!rebuilt.readable)
        return QStringLiteral("%1 cannot be read back: %2").arg(name, rebuilt.problem);
    if (original.members.size() != rebuilt.members.size())
        return QStringLiteral("%1 holds %2 members, the original %3")
            .arg(name)
            .arg(rebuilt.members.size())
            .arg(original.members.size());
    // Equal map sizes plus every original link being found means both volumes hold exactly the
    // same links.
    for (const auto &[link, member] : original.members) {
        const auto found = rebuilt.members.find(link);
        if (found == rebuilt.members.end())
            return QStringLiteral("%1 has no link %2").arg(name).arg(link);
        if (found->second.name != member.name)
            return QStringLiteral("%1 link %2 is named %3, the original %4")
                .arg(name)
                .arg(link)
                .arg(cp932::decode(QByteArray::fromStdString(found->second.name)),
                     cp932::decode(QByteArray::fromStdString(member.name)));
        if (rebuilt.data.at(link) != original.data.at(link)) {
            const QByteArray &a = original.data.at(link), &b = rebuilt.data.at(link);
            qsizetype at = 0;
            // Finds the first differing offset; if one array is a prefix of the other, this stops
            // at the shorter size. For "ABC" and "ABD" it stops at 2, reported as byte 0x2.
            while (at < a.size() && at < b.size() && a[at] == b[at])
                ++at;
            return QStringLiteral("%1 link %2 (%3) differs from byte 0x%4 (sizes %5 and %6)")
                .arg(name)
                .arg(link)
                .arg(cp932::decode(QByteArray::fromStdString(member.name)))
                .arg(at, 0, 16)
                .arg(a.size())
                .arg(b.size());
        }
        // Times are compared as Unix seconds, not as the raw stored values.
        if (withTimes && ald::unixSeconds(found->second.fileTime) != ald::unixSeconds(member.fileTime))
            return QStringLiteral("%1 link %2 has another time").arg(name).arg(link);
    }
    return {};
}

ProgramRun decompile(const Tools &tools, const QString &game, const QString &project)
{
    return runProgram(tools.veskDecompile, {game, project}, QFileInfo(project).absolutePath());
}

// Builds the decompiled project as the editor and the add-ins would: the
// compiler and the linker on DIR.HED, the linker on each archive's header.
QString buildAgain(const Tools &tools, const QString &project)
{
    // Both build tools run with only this PATH.
    const QString path = QStringLiteral("/usr/bin:/bin");
    const ProgramRun compiled = runProgram(tools.veskCompile, {project + QStringLiteral("/DIR.HED")}, project, path);
    if (!compiled.succeeded)
        return QStringLiteral("vesk-compile refuses the decompiled project: ") + firstLines(compiled.report);
    // DIR.HED is linked first, then every archive header matching *_DIR.HED.
    for (const QString &header :
         QStringList{QStringLiteral("DIR.HED")} + QDir(project).entryList({QStringLiteral("*_DIR.HED")}, QDir::Files)) {
        const ProgramRun linked = runProgram(tools.veskLink, {project + QLatin1Char('/') + header}, project, path);
        if (!linked.succeeded)
            return QStringLiteral("vesk-link fails on %1: ").arg(header) + firstLines(linked.report);
    }
    return {};
}

// For each archive, writes its members as files under members/<archive>/ together with a manifest
// of "volume,link,file" lines. The link is the member's index plus one, and null slots are skipped
// without renumbering: if slot 0 is empty, slot 1 still gets link 2.
QString buildResources(const Game &game, const QString &folder, const Tools &tools)
{
    for (const ResourceArchive &archive : game.resources) {
        const QString members = folder + QStringLiteral("/members/") + archive.fileName + QLatin1Char('/');
        QByteArray manifest;
        for (size_t i = 0; i < archive.members.size(); ++i) {
            if (!archive.members[i])
                continue;
            const QString file = members + cp932::decode(archive.members[i]->name);
            writeBytes(file, archive.members[i]->data);
            // The members' times are the files': the same in every build.
            QFile member(file);
            member.open(QIODevice::ReadWrite);
            member.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc()), QFileDevice::FileModificationTime);
            manifest += QByteArray::number(archive.members[i]->volume) + ',' + QByteArray::number(qulonglong(i + 1)) +
                        ',' + QFile::encodeName(QFileInfo(file).fileName()) + '\n';
        }
        writeBytes(members + QStringLiteral("manifest"), manifest);
        const ProgramRun made = runProgram(tools.openArchiver,
                                           {QStringLiteral("create"), folder + QStringLiteral("/game/") + archive.fileName,
                                            QStringLiteral("-m"), members + QStringLiteral("manifest")},
                                           members);
        if (!made.succeeded)
            return QStringLiteral("the open archiver cannot make %1: %2").arg(archive.fileName, made.report);
    }
    return {};
}

} // namespace

Tools Tools::ofThisBuild()
{
    // The order of these paths must match the order of Tools' fields.
    return {QStringLiteral(VESK_OPEN_COMPILER), QStringLiteral(VESK_OPEN_ARCHIVER), QStringLiteral(VESK_DECOMPILE),
            QStringLiteral(VESK_COMPILE), QStringLiteral(VESK_LINK)};
}

bool Tools::haveOpenToolchain() const
{
    // Only the two open tools are checked; the vesk tools are not.
    return QFileInfo(openCompiler).isExecutable() && QFileInfo(openArchiver).isExecutable();
}

// Walks only the original game's files, so a file that exists only in the rebuilt game is never
// reported.
QString compareGames(const QString &original, const QString &rebuilt)
{
    const QDir games(original);
    for (const QString &name : games.entryList(QDir::Files)) {
        const QString rebuiltFile = rebuilt + QLatin1Char('/') + name;
        if (!QFileInfo::exists(rebuiltFile))
            return QStringLiteral("the rebuilt game has no %1").arg(name);
        // A .symbols file has to exist in the rebuilt game, but its contents are not compared.
        if (name.endsWith(QLatin1String(".symbols")))
            continue;
        if (!name.endsWith(QLatin1String(".ALD"), Qt::CaseInsensitive)) {
            if (readBytes(rebuiltFile) != readBytes(games.filePath(name)))
                return QStringLiteral("%1 differs").arg(name);
            continue;
        }
        // Looks at the sixth character from the end, so for "SA.ALD" it tests the 'S'. Volumes of
        // this kind are compared without member times.
        const bool scenario = name.size() > 5 && name[name.size() - 6].toUpper() == u'S';
        const QString difference =
            compareVolumes(name, readVolume(games.filePath(name)), readVolume(rebuiltFile), !scenario);
        if (!difference.isEmpty())
            return difference;
    }
    return {};
}

RoundTripResult roundTrip(const Game &game, const QString &folder, const Tools &tools)
{
    RoundTripResult result;
    try {
        // Starts from an empty folder, so that files left over from an earlier run cannot make a
        // comparison pass.
        QDir(folder).removeRecursively();
        const QString src = folder + QStringLiteral("/src/"), gameFolder = folder + QStringLiteral("/game");
        QDir().mkpath(gameFolder);
        writeBytes(src + QStringLiteral("comp.hed"), QByteArray::fromStdString(game.project.compilerHeader));
        for (const SourceFile &source : game.project.sources)
            writeBytes(src + cp932::decode(QByteArray::fromStdString(source.path)), QByteArray::fromStdString(source.bytes));
        const ProgramRun open = runProgram(
            tools.openCompiler,
            {QStringLiteral("-Es"), QStringLiteral("-s"), QString::fromLatin1(versionName(game.project.version)),
             QStringLiteral("-i"), src + QStringLiteral("comp.hed"), QStringLiteral("-o"), QStringLiteral("T"),
             QStringLiteral("-d"), gameFolder, QStringLiteral("-g")},
            src);
        // Records whether the open compiler accepted the project, separately from the difference
        // text.
        result.openAccepted = open.succeeded;
        if (!open.succeeded) {
            result.difference = QStringLiteral("the open compiler refuses the project: ") + firstLines(open.report);
            return result;
        }
        // The archive result is held while the game's other files are written, and only checked
        // afterwards.
        result.difference = buildResources(game, folder, tools);
        for (const auto &[name, bytes] : game.otherFiles)
            writeBytes(gameFolder + QLatin1Char('/') + name, bytes);
        if (!result.difference.isEmpty())
            return result;
        const QString project = folder + QStringLiteral("/proj");
        const ProgramRun decompiled = decompile(tools, gameFolder, project);
        result.decompilerReport = decompiled.report;
        if (!decompiled.succeeded) {
            result.difference = QStringLiteral("vesk-decompile fails: ") + firstLines(decompiled.report);
            return result;
        }
        result.difference = buildAgain(tools, project);
        if (result.difference.isEmpty())
            result.difference = compareGames(gameFolder, project + QStringLiteral("/game"));
    } catch (const std::exception &e) {
        // Any std::exception thrown along the way becomes the difference, so one seed's failure
        // does not stop the other seeds.
        result.difference = QStringLiteral("the round trip failed: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    return result;
}

std::vector<SeedRoundTrip> roundTripSeeds(Version version, uint32_t first, uint32_t last, const Tools &tools,
                                          const QString &keepIn)
{
    std::vector<SeedRoundTrip> runs;
    // The second test ends the loop when seed wraps past the largest uint32_t to a value below
    // first.
    for (uint32_t seed = first; seed <= last && seed >= first; ++seed)
        runs.push_back({seed, QStringLiteral("%1/round trip %2 seed %3").arg(keepIn, QLatin1String(versionName(version))).arg(seed), {}});
    // All entries are made before the parallel run, so each task only writes its own element and
    // works in its own folder.
    inParallel(runs.size(), [&](size_t i) {
        SeedRoundTrip &r = runs[i];
        // The Game is built from the generated project, with its other two fields left empty.
        r.result = roundTrip({generateProject(r.seed, version), {}, {}}, r.folder, tools);
        // Folders are kept only for seeds that went wrong.
        if (!r.wentWrong())
            QDir(r.folder).removeRecursively();
    });
    return runs;
}

} // namespace compilerproof
