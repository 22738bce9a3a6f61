/*
 * Runs the kit's linker and decides whether it made the archive. run checks every header line with
 * headertext::require, writes the header, records the archive's state, starts the linker on the
 * header's path and hands it to wait. cannotStart and failed build the Error texts for the two
 * ways the run can go wrong.
 */
#include "LinkerRun.h"

#include "FileAttributes.h"
#include "HeaderFile.h"
#include "HeaderText.h"
#include "Process.h"
#include "ToolOutput.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>

namespace linker {

namespace {

Error cannotStart(const QString &linkerPath)
{
    if (linkerPath.isEmpty())
        return Error(QStringLiteral("リンカが設定されていません。VESK の設定でリンカを選んでください。"));
    const QFileInfo info(linkerPath);
    // The reason is chosen in order: ENOENT's text for a missing file, then a path that is not an
    // executable file, then a start that failed for some other cause.
    const QString reason = !info.exists() ? Error::reason(ENOENT)
                           : !info.isFile() || !info.isExecutable()
                               ? QStringLiteral("実行できるファイルではありません")
                               : QStringLiteral("起動できませんでした");
    return Error(QStringLiteral("リンカ \"%1\" を起動できません: %2").arg(linkerPath, reason));
}

// What a finished write leaves different on a file: a replacement by rename
// changes the status time even when size and time of writing stay.
struct FileState
{
    bool exists = false;
    qint64 size = 0;
    QDateTime modified, statusChanged;

    // Anything but a regular file, including a missing one, gives the default state, in which
    // exists is false.
    static FileState of(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return {};
        return {true, info.size(), info.lastModified(), info.metadataChangeTime()};
    }
    bool operator==(const FileState &) const = default;
};

Error failed(const process::Outcome &outcome, const QString &archive, const QByteArray &standardError)
{
    QString text;
    // A crash is reported first, then a non-zero exit code; otherwise the linker exited 0 without
    // leaving a new or changed archive.
    if (outcome.end == process::Outcome::End::Crashed)
        text = QStringLiteral("リンカが異常終了したため、ALDファイル \"%1\" は作成されていません。").arg(archive);
    else if (outcome.exitCode != 0)
        text = QStringLiteral("リンカがエラーで終了したため (終了コード %2)、ALDファイル \"%1\" は作成されていません。")
                   .arg(archive)
                   .arg(outcome.exitCode);
    else
        text = QStringLiteral("リンカは終了しましたが、ALDファイル \"%1\" は作成されていません。").arg(archive);
    // The linker's standard error is appended on its own line only when it decodes to some text.
    const QString words = tooloutput::decodeText(standardError);
    return Error(words.isEmpty() ? text : text + u'\n' + words);
}

} // namespace

void run(const QString &linkerPath, const QString &baseHeaderPath, const QStringList &baseHeaderLines,
         const QString &archive, const Wait &wait)
{
    for (const QString &line : baseHeaderLines)
        headertext::require(QStringLiteral("ヘッダの行"), line);
    header::writeLines(baseHeaderPath, baseHeaderLines);
    const FileState before = FileState::of(archive);
    process::Running child(files::shortName(linkerPath), baseHeaderPath);
    if (!child.started())
        throw cannotStart(linkerPath);
    if (!wait(child, archive))
        throw Stopped(QStringLiteral("リンカを中止しました。ALDファイル \"%1\" は作成されていません。").arg(archive));
    const process::Outcome outcome = child.outcome();
    const FileState after = FileState::of(archive);
    // Success needs all four: a normal exit, code 0, an existing archive, and a state that differs
    // from before. An archive left from an earlier build, with its size and times unchanged,
    // counts as not written.
    if (outcome.end != process::Outcome::End::Exited || outcome.exitCode != 0 || !after.exists || after == before)
        throw failed(outcome, archive, child.takeStandardError());
}

} // namespace linker
