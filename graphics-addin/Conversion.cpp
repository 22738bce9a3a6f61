#include "Conversion.h"

#include "Error.h"
#include "FileAttributes.h"
#include "Folders.h"
#include "Process.h"
#include "Susie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace conversion {

QString bmpName(const QString &caption)
{
    return folders::changeExtension(caption, QStringLiteral(".bmp"));
}

QString pmsName(const QString &shortName)
{
    return folders::changeExtension(shortName, QStringLiteral(".pms"));
}

QStringList cgLinkList(const QStringList &linkerHeader)
{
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
    const QString reason = !info.exists() ? Error::reason(ENOENT)
                           : !info.isFile() || !info.isExecutable()
                               ? QStringLiteral("実行できるファイルではありません")
                               : QStringLiteral("起動できませんでした");
    return Error(QStringLiteral("PMS保存プログラム \"%1\" を起動できません: %2").arg(pmssPath, reason));
}

Bitmap pictureOf(CSusie &susie, const Row &row)
{
    Bitmap bitmap;
    if (row.arcName.isEmpty())
        susie.OpenPicture(row.fullPath, bitmap);
    else
        susie.ExtractPicture(row.arcName, row.caption, row.position, row.size, bitmap);
    return bitmap;
}

} // namespace

PmsRun convertToPms(CSusie &susie, const QList<Row> &rows, const PmsPlaces &places,
                    const std::function<void(int)> &progress)
{
    PmsRun run;
    susie.beginRun();
    auto endRun = qScopeGuard([&] { susie.endRun(); });
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        // A fresh bitmap per row: a picture never takes the format or the
        // colours of the row before it. A plug-in that fails on one row
        // costs that row only.
        Bitmap bitmap;
        QString unreadable = QStringLiteral("画像を読み込めません");
        try {
            bitmap = pictureOf(susie, row);
        } catch (const PluginError &error) {
            unreadable = error.text();
        }
        if (bitmap.isEmpty()) {
            run.skipped.append({row.caption, unreadable});
            progress(i);
            continue;
        }
        const QString shortName = files::shortName(bmpName(row.caption));
        const QString pms = pmsName(shortName);
        const QString workFile = places.tempDir + shortName;
        const QString madePms = places.tempDir + pms;
        const QString target = places.pmsDir + pms;
        QFile::remove(madePms); // a left-over of an earlier run is not this picture
        bitmap::saveBmp(bitmap, workFile);
        const bool started = process::runAndWait(places.pmssPath, workFile);
        const bool made = QFileInfo(madePms).isFile();
        const bool moved = made && QFile::rename(madePms, target);
        QFile::remove(workFile);
        QFile::remove(madePms);
        if (!started)
            throw saverCannotStart(places.pmssPath);
        if (moved) {
            run.linkerHeader << QStringLiteral("1,") + pms;
            run.history << u'\t' + row.caption + QStringLiteral("->") + pms;
        } else {
            run.skipped.append({row.caption, !made ? QStringLiteral("PMSファイルができませんでした")
                                             : QFileInfo::exists(target)
                                                 ? QStringLiteral("%1 が既にあります").arg(target)
                                                 : QStringLiteral("%1 へ移動できません").arg(target)});
        }
        progress(i);
    }
    run.silencedPlugins = susie.endRun();
    return run;
}

QString pmsRunMessage(const PmsRun &run)
{
    if (run.skipped.isEmpty())
        return QStringLiteral("PMSファイルを作成しました。");
    QString text = QStringLiteral("PMSファイルを作成しましたが、次のファイルは変換できませんでした。");
    for (const Skipped &s : run.skipped)
        text += QStringLiteral("\n%1: %2").arg(s.caption, s.reason);
    for (const QString &plugin : run.silencedPlugins)
        text += QStringLiteral("\nプラグイン \"%1\" は応答しなくなったため、以後の画像には使いませんでした。").arg(plugin);
    return text;
}

} // namespace conversion
