/*
 * Turns a selection of pictures into PMS files and writes the text that reports the run. Each
 * row's picture comes from a plain file or an archive member through the Susie plug-ins into a
 * fresh Bitmap. It is written as a BMP work file in the work folder, where the external PMS saver
 * runs on it. The PMS file the saver leaves next to it is then moved into the PMS folder.
 * Converted rows add linker-header and history lines, the other rows add Skipped entries, and
 * pmsRunMessage turns the run into its closing message. The plug-in run is bracketed by beginRun
 * and endRun.
 */
#include "Conversion.h"

#include "AtomicFile.h"
#include "Bmp.h"
#include "Error.h"
#include "FileAttributes.h"
#include "Folders.h"
#include "HeaderText.h"
#include "HistoryFile.h"
#include "Process.h"
#include "Susie.h"
#include "ToolOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <optional>

namespace conversion {

QString bmpName(const QString &caption)
{
    // A plug-in may name a member "../../x.png", "/home/a/x.png" or
    // "..\\x.png": only the last part is a name, and a name that is no file's
    // name in a folder gives way to "_".
    QString name = caption.mid(std::max(caption.lastIndexOf(u'/'), caption.lastIndexOf(u'\\')) + 1);
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    // A caption that ends in a separator leaves an empty name, which becomes "_" like "." and
    // "..".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return folders::changeExtension(name, QStringLiteral(".bmp"));
}

QString pmsName(const QString &shortName)
{
    return folders::changeExtension(shortName, QStringLiteral(".pms"));
}

QStringList cgLinkList(const QStringList &linkerHeader)
{
    // Each line loses its first two characters, the "1," convertToPms puts in front: "1,A.PMS" at
    // k 0 becomes "1=A.PMS".
    QStringList lines{QStringLiteral("CGリンク番号")};
    for (qsizetype k = 0; k < linkerHeader.size(); ++k)
        lines << QString::number(k + 1) + u'=' + linkerHeader[k].mid(2);
    return lines;
}

QStringList baseHeader(const QString &linkerHeader, const QString &pmsDir, const QString &aldFile)
{
    return {QStringLiteral("#NL"), linkerHeader, pmsDir, aldFile, QStringLiteral("AUTO")};
}

QString existingWithoutCase(const QString &path)
{
    // The folder is listed only when the exact path is not a file; if several names match
    // regardless of case, the first listed wins.
    if (QFileInfo(path).isFile())
        return path;
    const QString folder = folders::folderOf(path);
    const QString name = folders::fileNameOf(path);
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    return {};
}


namespace {

Error saverCannotStart(const QString &pmssPath)
{
    const QFileInfo info(pmssPath);
    // A missing file gets the system's text for ENOENT; something that is no file or cannot be
    // executed gets its own text; anything else gets a general failure text.
    const QString reason = !info.exists() ? Error::reason(ENOENT)
                           : !info.isFile() || !info.isExecutable()
                               ? QStringLiteral("実行できるファイルではありません")
                               : QStringLiteral("起動できませんでした");
    return Error(QStringLiteral("PMS保存プログラム \"%1\" を起動できません: %2").arg(pmssPath, reason));
}

// Why a row's picture did not load, where the file tells.
QString unreadable(const Row &row)
{
    QFile file(row.fullPath);
    // Only plain files are checked for truncation; archive members get the general text.
    if (row.arcName.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (engine::bmp::cutShort({reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())}))
            return QStringLiteral("BMP ファイルが途中で切れています (ヘッダが示す画素データがありません)");
    }
    return QStringLiteral("画像を読み込めません");
}

// Moves a finished saver's PMS file into the PMS folder, perhaps on another
// file system, without touching a file of its name there; why not (the
// saver's own words when it made none), or nothing when it is there.
std::optional<QString> moveIntoPmsFolder(process::Running &saver, const QString &madePms, const QString &target)
{
    // When no PMS file appeared, the saver's standard error, decoded and trimmed, explains why, or
    // a fixed text when it said nothing.
    if (!QFileInfo(madePms).isFile()) {
        const QString said = tooloutput::decodeText(saver.takeStandardError()).trimmed();
        return said.isEmpty() ? QStringLiteral("PMSファイルができませんでした") : said;
    }
    try {
        // False means the target already exists; an Error from the move gives its own text as the
        // reason.
        if (!atomicfile::moveWithoutReplacing(madePms, target))
            return QStringLiteral("%1 が既にあります").arg(target);
    } catch (const Error &error) {
        return error.text();
    }
    return std::nullopt;
}

Bitmap pictureOf(CSusie &susie, const Row &row)
{
    Bitmap bitmap;
    // Archive members are extracted by caption, position and size from their archive.
    if (row.arcName.isEmpty())
        susie.OpenPicture(row.fullPath, bitmap);
    else
        susie.ExtractPicture(row.arcName, row.caption, row.position, row.size, bitmap);
    return bitmap;
}

} // namespace

PmsRun convertToPms(CSusie &susie, const QList<Row> &rows, const PmsPlaces &places,
                    const std::function<void(int)> &progress, const SaverWait &waitForSaver)
{
    PmsRun run;
    bool stopped = false;
    susie.beginRun();
    // The guard ends the plug-in run when saveBmp or the saver's failure to start throws out of
    // the loop.
    auto endRun = qScopeGuard([&] { susie.endRun(); });
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        // Once stopped, the remaining rows are recorded as skipped without a progress call.
        if (stopped) {
            run.skipped.append({row.caption, QStringLiteral("中止したため変換していません")});
            continue;
        }
        // A caption a header cannot hold is refused before any plug-in loads its picture.
        if (!headertext::canHold(row.caption)) {
            run.skipped.append({row.caption, headertext::nameRefused()});
            progress(i);
            continue;
        }
        // A fresh bitmap per row: a picture never takes the format or the
        // colours of the row before it. A plug-in that fails on one row
        // costs that row only.
        Bitmap bitmap;
        std::optional<QString> pluginFault;
        try {
            bitmap = pictureOf(susie, row);
        } catch (const PluginError &error) {
            pluginFault = error.text();
        }
        if (bitmap.isEmpty()) {
            // A plug-in's exception text wins over what the file itself can tell.
            run.skipped.append({row.caption, pluginFault ? *pluginFault : unreadable(row)});
            progress(i);
            continue;
        }
        const QString shortName = files::shortName(bmpName(row.caption));
        const QString pms = pmsName(shortName);
        const QString workFile = places.tempDir + shortName;
        const QString madePms = places.tempDir + pms;
        const QString target = places.pmsDir + pms;
        // Removing any old PMS file first means the existence check in moveIntoPmsFolder only sees
        // this saver's output.
        QFile::remove(madePms); // a left-over of an earlier run is not this picture
        // A work file that cannot be written throws out of convertToPms.
        bitmap::saveBmp(bitmap, workFile);
        process::Running saver(places.pmssPath, workFile);
        // Only a saver that started can be stopped; an unstarted one sets stopped to false and is
        // caught below.
        stopped = saver.started() && !waitForSaver(saver, row.caption);
        const std::optional<QString> notMoved = stopped ? QStringLiteral("PMS保存プログラムを中止しました")
                                                        : moveIntoPmsFolder(saver, madePms, target);
        // Both work files are removed before the throw below, so a saver that failed to start
        // leaves neither behind.
        QFile::remove(workFile);
        QFile::remove(madePms);
        if (!saver.started())
            throw saverCannotStart(places.pmssPath);
        if (notMoved) {
            run.skipped.append({row.caption, *notMoved});
        } else {
            // The "1," prefix is the part cgLinkList later strips.
            run.linkerHeader << QStringLiteral("1,") + pms;
            run.history << u'\t' + history::printable(row.caption) + QStringLiteral("->") + pms;
        }
        progress(i);
    }
    // The plug-ins that stopped answering during the run and those dropped after crashing are
    // reported separately.
    run.silencedPlugins = susie.endRun();
    run.droppedPlugins = susie.takeDropped();
    return run;
}

QString droppedPluginsText(const QStringList &plugins)
{
    return QStringLiteral("次のプラグインはファイルの判定中に異常終了したため、以後使いません。\n") + plugins.join(u'\n');
}

QString pmsRunMessage(const PmsRun &run)
{
    const QString dropped = run.droppedPlugins.isEmpty() ? QString() : u'\n' + droppedPluginsText(run.droppedPlugins);
    // Plug-ins that hung are listed only when some row was skipped; dropped plug-ins are added to
    // every form of the message.
    if (run.skipped.isEmpty())
        return QStringLiteral("PMSファイルを作成しました。") + dropped;
    // The opening sentence depends on whether any row was converted at all.
    QString text = run.linkerHeader.isEmpty()
                       ? QStringLiteral("PMSファイルは作成できませんでした。次のファイルを変換できませんでした。")
                       : QStringLiteral("PMSファイルを作成しましたが、次のファイルは変換できませんでした。");
    for (const Skipped &s : run.skipped)
        text += QStringLiteral("\n%1: %2").arg(history::printable(s.caption), s.reason);
    for (const QString &plugin : run.silencedPlugins)
        text += QStringLiteral("\nプラグイン \"%1\" は応答しなくなったため、以後の画像には使いませんでした。").arg(plugin);
    return text + dropped;
}

} // namespace conversion
