#include "EditorSettings.h"

#include "FileAssociation.h"
#include "Folders.h"
#include "SettingsFile.h"

#include <QDir>

void EditorSettings::readSettings()
{
    SettingsFolder = folders::withSeparator(QDir::currentPath());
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
    // The settings file keeps its value until the settings dialog saves.
    if (AssociateAdv && !association::isAdvAssociated())
        AssociateAdv = false;
}
