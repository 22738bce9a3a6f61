// The new-project command of the main window.
#include "Mainform.h"
#include "NewProject.h"
#include "Seam.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFileInfo>

void TMainForm1::NewProject1Click()
{
    const QString caption = QStringLiteral("新規プロジェクト");
    const std::optional<QString> folder = ui::seam().chooseFolder(
        this, QStringLiteral("新しいプロジェクトのフォルダ（空のフォルダか新しいフォルダ）"), QDir::homePath());
    if (!folder)
        return;
    const std::optional<QString> name =
        ui::seam().prompt(this, caption, QStringLiteral("プロジェクト名（ゲームのアーカイブは「名前SA.ALD」になります）"),
                          QFileInfo(*folder).fileName());
    // Cancel and an empty name both stop here; the suggested name is the chosen folder's own name.
    if (!name || name->isEmpty())
        return;
    // A non-empty reason means the folder and name cannot be used; nothing is created until it
    // comes back empty.
    const QString refusal = newproject::refusal(*folder, *name);
    if (!refusal.isEmpty()) {
        ui::message(this, caption, refusal, ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    // The new project's DIR.HED becomes the editor's and is saved in the settings; then the
    // session follows it and the new source opens.
    const newproject::Layout project = newproject::create(*folder, *name);
    DirHedPath = project.dirHed;
    SettingsFile(SettingsFolder).writeText(QStringLiteral("VESK"), QStringLiteral("DIR.HED"), DirHedPath);
    followDirHedPath();
    openDroppedFile(project.source);
}
