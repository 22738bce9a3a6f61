// The command that makes a project from a game folder.
#include "Build.h"
#include "Codec.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "Kit.h"
#include "KitOutputPane.h"
#include "Mainform.h"
#include "Process.h"
#include "Seam.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Caption shared by both warning boxes this command can show.
const QString kCaption = QStringLiteral("ゲームからプロジェクトを作成");

// The first page's source of the project whose base header is dirHed, or ""
// when its compiler header lists none.
QString firstSource(const QString &dirHed)
{
    // Reads the base header and takes its compilerHeader path; a base header that names none gives
    // an empty result, and the caller then opens no page.
    const header::BaseHeader base = header::parseBaseHeader(header::readLines(dirHed));
    if (!base.compilerHeader)
        return {};
    // The first non-empty entry wins and is appended directly to what folderOf gives for the
    // compiler header; blank entries before it are skipped, and a list of only blank entries gives
    // an empty result.
    for (const QString &entry : header::compilerHeaderEntries(header::readLines(*base.compilerHeader)))
        if (!entry.isEmpty())
            return folders::folderOf(*base.compilerHeader) + entry;
    return {};
}

// The open kit's decompiler: beside the kit's compiler, else beside the
// editor.
QString decompilerBeside(const QString &compilerPath)
{
    // The candidate sits in the folder of the kit's compiler; the check below also requires a
    // non-empty compilerPath, so a kit with no compiler never picks a file from some unrelated
    // folder.
    const QString beside = QFileInfo(compilerPath).absolutePath() + QStringLiteral("/vesk-decompile");
    if (!compilerPath.isEmpty() && QFileInfo(beside).isExecutable())
        return beside;
    // Otherwise the add-in search decides, and its empty result is what FromGame1Click treats as
    // not found.
    return process::findAddIn(QStringLiteral("vesk-decompile"));
}

} // namespace

void TMainForm1::FromGame1Click()
{
    const std::optional<QString> game = ui::seam().chooseFolder(
        this, QStringLiteral("ゲームのフォルダ（シナリオのアーカイブ *SA.ALD があるフォルダ）"), QDir::homePath());
    if (!game)
        return;
    // The second dialog starts in the parent of the game folder, so a new project folder beside
    // the game is one step away.
    const std::optional<QString> project = ui::seam().chooseFolder(
        this, QStringLiteral("新しいプロジェクトのフォルダ（空のフォルダか新しいフォルダ）"), QFileInfo(*game).absolutePath());
    if (!project)
        return;
    // Looked up only after both folders are chosen; when nothing is found the command stops with a
    // warning, before anything is run or written.
    const QString decompiler = decompilerBeside(CompilerPath);
    if (decompiler.isEmpty()) {
        ui::message(this, kCaption, QStringLiteral("キットの逆コンパイラ vesk-decompile が見つかりません"), ui::Buttons::Ok,
                    ui::Icon::Warning);
        return;
    }
    // The tool's output goes to the kit output pane, which is why the failure message points there
    // instead of giving the reason itself.
    if (!build::succeeded(build::runDecompiler(decompiler, *game, *project, *KitOutput))) {
        ui::message(this, kCaption,
                    QStringLiteral("\"%1\" からプロジェクトを作れませんでした。理由はキット出力に出ています").arg(*game),
                    ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    // The project's DIR.HED and the kit of its version (when it is installed)
    // become the editor's.
    DirHedPath = QDir(*project).absoluteFilePath(QStringLiteral("DIR.HED"));
    SettingsFile settings(SettingsFolder);
    settings.writeText(QStringLiteral("VESK"), QStringLiteral("DIR.HED"), DirHedPath);
    // The project's own settings name its kit under VESK/System, 0 when absent; when that tag has
    // no installed kit, the editor's kit and tool paths stay as they were.
    const int kitTag = SettingsFile(*project).readInteger(QStringLiteral("VESK"), QStringLiteral("System"), 0);
    if (const KitDefinition *kit = kitOfTag(kitTag); kit && isKitInstalled(*kit)) {
        KitKind = kitTag;
        readKitTools(*kit, CompilerPath, LinkerPath, DecoderPath);
        settings.writeTexts(QStringLiteral("VESK"), {{QStringLiteral("System"), QString::number(kitTag)},
                                                     {QStringLiteral("Compile"), CompilerPath},
                                                     {QStringLiteral("Link"), LinkerPath},
                                                     {QStringLiteral("Decoad"), DecoderPath}});
    }
    // The title and project session move to the new DIR.HED first, then the first page opens if
    // the compiler header lists one.
    followDirHedPath();
    const QString first = firstSource(DirHedPath);
    if (!first.isEmpty())
        openDroppedFile(first);
}
