/*
 * Builds the MIDI and WAVE archives from the selection list, with no window involved.
 * buildArchives first checks the header paths. It then copies each selected file into the work
 * folder and sorts it into a MIDI or WAVE group that keeps one slot per file, so a refused file
 * leaves its link number empty. Each group that still holds a file is linked in turn: ONKA.Hed is
 * written into the work folder and the base header lines go to linker::run, and a user stop skips
 * the WAVE group. The archives made are added to the history, and reportText and madeText turn the
 * report into messages.
 */
#include "MusicBuild.h"

#include "Codec.h"
#include "Error.h"
#include "FileAttributes.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "HeaderText.h"
#include "HistoryFile.h"
#include "LinkerRun.h"

#include <algorithm>

namespace onka {

namespace {

// Written into the work folder at the same path for each group, and named again by the second line
// of every base header.
const QString kLinkerHeader = QStringLiteral("ONKA.Hed");
// Lies in AppDir, not in the work folder; linker::run gets this path together with the lines from
// baseHeaderLines.
const QString kBaseHeader = QStringLiteral("ONKA_DIR.HED");

bool isMidi(const QString &path)
{
    // The test ignores case, so "SONG.MID" and "song.Mid" both count as MIDI; any other extension,
    // or none, falls to WAVE.
    return folders::extensionOf(path).toLower() == QLatin1String(".mid");
}

QString archiveLabel(const QString &path)
{
    return isMidi(path) ? QStringLiteral("MIDI_ALD") : QStringLiteral("WAVE_ALD");
}

// Why an entry cannot go into its archive; "" when it can. The linker finds
// names without regard to letter case, so "A.MID" is a second "a.mid".
QString refusal(const QString &entry, const QStringList &taken, const QStringList &selection)
{
    // Only the file name counts, so two files with the same name in different folders clash. taken
    // has one slot per earlier selection entry, so taken[i] and selection[i] name the same entry
    // in the message.
    const QString name = folders::fileNameOf(entry);
    // Checked before duplicates, so a name the headers cannot hold is reported as such even when
    // it also repeats an earlier name.
    if (!cp932::canEncode(name))
        return QStringLiteral("\"%1\": %2").arg(entry, headertext::nameRefused());
    for (qsizetype i = 0; i < taken.size(); ++i)
        if (taken[i].compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("\"%1\" は先の \"%2\" と同じ名前です。先のファイルを使いました").arg(entry, selection[i]);
    return {};
}

// The linker headers of the files that made it into the work folder, an
// empty line in the place of each that did not (and why, in report).
Groups copyIntoWorkFolder(const BuildRequest &request, BuildReport &report)
{
    // taken grows by one slot per selection entry, both MIDI and WAVE, which keeps its indices
    // aligned with request.selection for refusal.
    QStringList taken;
    QStringList midi, wave;
    for (const QString &entry : request.selection) {
        QStringList &group = isMidi(entry) ? midi : wave;
        // A copy is tried only when the name passes, and a copy error becomes the reason in the
        // same way as a refused name.
        QString why = refusal(entry, taken, request.selection);
        if (why.isEmpty()) {
            try {
                files::copyReplacing(entry, request.tempDir + folders::fileNameOf(entry));
            } catch (const Error &error) {
                why = error.text();
            }
        }
        if (!why.isEmpty())
            report.leftOut.append({archiveLabel(entry), int(group.size()) + 1, why});
        // A left-out entry still fills a slot with an empty name in both taken and its group, so
        // the files after it keep their numbers.
        taken << (why.isEmpty() ? folders::fileNameOf(entry) : QString());
        group << taken.last();
    }
    return {header::linkerHeaderLines(midi), header::linkerHeaderLines(wave)};
}

bool hasFile(const QStringList &linkerHeader)
{
    // A group with no slots, or only empty ones, is not linked and adds no failure; its left-out
    // entries are the only trace of it.
    return std::any_of(linkerHeader.cbegin(), linkerHeader.cend(), [](const QString &line) { return !line.isEmpty(); });
}

// Links one group; true when the archive was made, else why not in report.
bool link(const BuildRequest &request, const QStringList &linkerHeader, const QString &archive,
          const QString &label, BuildReport &report)
{
    // A group that has files but no archive path is reported as a failure and not linked.
    if (archive.isEmpty()) {
        report.failures << QStringLiteral("%1ファイルが指定されていないため、作成していません。").arg(label);
        return false;
    }
    try {
        // Written before linker::run, whose base header lines name this file.
        header::writeLines(request.tempDir + kLinkerHeader, linkerHeader);
        linker::run(request.linkerPath, request.appDir + kBaseHeader, baseHeaderLines(request.tempDir, archive),
                    archive, request.waitForLinker);
        return true;
    } catch (const linker::Stopped &stop) {
        report.failures << stop.text();
        report.stopped = true;
        return false;
    } catch (const Error &error) {
        // Any other Error from writing or linking fails only this group, and the build moves on to
        // the next one.
        report.failures << error.text();
        return false;
    }
}

// The paths that go into the headers, refused before anything is written.
void requireHeaderPaths(const BuildRequest &request)
{
    // Runs before copyIntoWorkFolder, so a work folder or archive path the headers cannot take
    // ends the build before anything is copied or written.
    headertext::require(QStringLiteral("作業フォルダ"), request.tempDir);
    const auto any = [&](bool midi) {
        return std::any_of(request.selection.cbegin(), request.selection.cend(),
                           [&](const QString &entry) { return isMidi(entry) == midi; });
    };
    // An archive path is required only for a kind that the selection contains, so a WAVE-only
    // build may leave the MIDI path empty.
    if (any(true))
        headertext::require(QStringLiteral("MIDI_ALDファイル"), request.maFile);
    if (any(false))
        headertext::require(QStringLiteral("WAVE_ALDファイル"), request.waFile);
}

} // namespace

QStringList baseHeaderLines(const QString &tempDir, const QString &archive)
{
    // The five lines in order are "#NL", the linker header's full path, the work folder, the
    // archive path and "AUTO"; tempDir must end in a separator for the path to join.
    return {QStringLiteral("#NL"), tempDir + kLinkerHeader, tempDir, archive, QStringLiteral("AUTO")};
}

BuildReport buildArchives(const BuildRequest &request)
{
    BuildReport report;
    // Returns an empty report: no failures, nothing made and no history entry.
    if (request.selection.isEmpty())
        return report;
    requireHeaderPaths(request);
    const Groups groups = copyIntoWorkFolder(request, report);
    // MIDI is linked first, and its archive counts as made only when link returns true.
    if (hasFile(groups.midi) && link(request, groups.midi, request.maFile, QStringLiteral("MIDI_ALD"), report))
        report.made << request.maFile;
    // After a stop the WAVE group gets a message in place of a second linker run.
    if (hasFile(groups.wave) && report.stopped)
        report.failures << QStringLiteral("中止したため、WAVE_ALDファイルは作成していません。");
    else if (hasFile(groups.wave) && link(request, groups.wave, request.waFile, QStringLiteral("WAVE_ALD"), report))
        report.made << request.waFile;
    // No history entry is written when nothing was linked.
    if (report.made.isEmpty())
        return report;
    // The entry is a heading line followed by each made archive on its own tab-indented line.
    QStringList entry{history::heading(QStringLiteral(" 下記を作成しました。"))};
    for (const QString &archive : report.made)
        entry << u'\t' + archive;
    history::append(request.appDir, entry);
    return report;
}

QString reportText(const BuildReport &report)
{
    QStringList lines = report.failures;
    // The explanation line appears once, and only when at least one entry was left out.
    if (!report.leftOut.isEmpty())
        lines << QStringLiteral("次のファイルはアーカイブに入っていません。そのリンク番号は空いたままです。");
    for (const LeftOut &out : report.leftOut)
        lines << QStringLiteral("%1 のリンク番号 %2: %3").arg(out.archive).arg(out.link).arg(out.why);
    return lines.join(u'\n');
}

QString madeText(const BuildReport &report)
{
    // A fixed heading line followed by one line per made archive path.
    return (QStringList{QStringLiteral("ALDファイルを作成しました。")} + report.made).join(u'\n');
}

} // namespace onka
