#include "MusicBuild.h"

#include "Error.h"
#include "FileAttributes.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "HistoryFile.h"
#include "LinkerRun.h"

namespace onka {

namespace {

const QString kLinkerHeader = QStringLiteral("ONKA.Hed");
const QString kBaseHeader = QStringLiteral("ONKA_DIR.HED");

// The names of the files that made it into the work folder; what failed is
// added to failures.
QStringList copyIntoWorkFolder(const BuildRequest &request, QStringList &failures)
{
    QStringList copied;
    for (const QString &entry : request.selection) {
        const QString name = folders::fileNameOf(entry);
        try {
            files::copyReplacing(entry, request.tempDir + name);
            copied << name;
        } catch (const Error &error) {
            failures << error.text();
        }
    }
    return copied;
}

void link(const BuildRequest &request, const QStringList &linkerHeader, const QString &archive)
{
    header::writeLines(request.tempDir + kLinkerHeader, linkerHeader);
    linker::run(request.linkerPath, request.appDir + kBaseHeader,
                baseHeaderLines(request.tempDir, archive));
}

} // namespace

Groups groupsOf(const QStringList &fileNames)
{
    QStringList midi, wave;
    for (const QString &name : fileNames)
        (folders::extensionOf(name).toLower() == QLatin1String(".mid") ? midi : wave) << name;
    return {header::linkerHeaderLines(midi), header::linkerHeaderLines(wave)};
}

QStringList baseHeaderLines(const QString &tempDir, const QString &archive)
{
    return {QStringLiteral("#NL"), tempDir + kLinkerHeader, tempDir, archive, QStringLiteral("AUTO")};
}

void buildArchives(const BuildRequest &request)
{
    if (request.selection.isEmpty())
        return;
    QStringList failures;
    const Groups groups = groupsOf(copyIntoWorkFolder(request, failures));
    QStringList built;
    if (!groups.midi.isEmpty()) {
        link(request, groups.midi, request.maFile);
        built << u'\t' + request.maFile;
    }
    if (!groups.wave.isEmpty()) {
        link(request, groups.wave, request.waFile);
        built << u'\t' + request.waFile;
    }
    if (!built.isEmpty())
        history::append(request.appDir, QStringList{history::heading(QStringLiteral(" 下記を作成しました。"))} + built);
    if (!failures.isEmpty())
        throw Error(QStringLiteral("作業フォルダにコピーできなかったファイルは、アーカイブに入っていません。\n")
                    + failures.join(u'\n'));
}

} // namespace onka
