/*
 * Fills the settings struct at start. It fixes the settings folder, lets the installed kit be
 * registered, then reads each value from section "VESK" with the fallback given in its call.
 */
#include "EditorSettings.h"

#include "FileAssociation.h"
#include "FirstStart.h"
#include "Seam.h"
#include "SettingsFile.h"
#include "SettingsPlace.h"

#include <QCoreApplication>
#include <QDir>

void EditorSettings::readSettings()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // SettingsFolder has to be set first, because the registration below and the settings file
    // both take it.
    SettingsFolder = settingsplace::editorFolder(programFolder, QDir::currentPath());
    // The editor goes on without the open kit when it cannot be registered.
    ui::guarded([&] { firststart::registerInstalledKit(programFolder, SettingsFolder); });
    const SettingsFile settings(SettingsFolder);
    const QString section = QStringLiteral("VESK");
    InsertNewline = settings.readBool(section, QStringLiteral("Next"), false);
    AssociateAdv = settings.readBool(section, QStringLiteral(".ADV"), false);
    FlatToolBar = settings.readBool(section, QStringLiteral("Flat"), true);
    CompilerPath = settings.readText(section, QStringLiteral("Compile"));
    LinkerPath = settings.readText(section, QStringLiteral("Link"));
    DecoderPath = settings.readText(section, QStringLiteral("Decoad"));
    DirHedPath = settings.readText(section, QStringLiteral("DIR.HED"));
    KitKind = settings.readInteger(section, QStringLiteral("System"), 0);
    SyntaxColouring = settings.readBool(section, QStringLiteral("SyntaxColor"), true);
    CodeCompletion = settings.readBool(section, QStringLiteral("Completion"), true);
    OutlineShown = settings.readBool(section, QStringLiteral("Outline"), false);
    DocumentsMaximized = settings.readBool(section, QStringLiteral("Maximized"), false);
    DebugEnginePath = settings.readText(section, QStringLiteral("DebugEngine"));
    // The settings file keeps its value until the settings dialog saves.
    if (AssociateAdv && !association::isAdvAssociated())
        AssociateAdv = false;
}
