#pragma once

#include <QString>

// The editor's settings values, section "VESK" of Vesk.ini in the working
// folder (in the user's settings folder when the editor runs installed): the
// main window works with them, and the settings dialog shows and
// changes them (it sees the main window only as these).
struct EditorSettings
{
    bool InsertNewline = false;   // "Next"
    bool AssociateAdv = false;    // ".ADV"
    bool FlatToolBar = true;      // "Flat"
    QString CompilerPath;         // "Compile"
    QString LinkerPath;           // "Link"
    QString DecoderPath;          // "Decoad"
    QString DirHedPath;           // "DIR.HED"
    int KitKind = 0;              // "System": 0 none, 1 System35, 2 System36, 3 System38
    bool SyntaxColouring = true;  // "SyntaxColor", a key of the editor's own
    bool CodeCompletion = true;   // "Completion", another
    bool OutlineShown = false;    // "Outline": the outline band was showing
    bool DocumentsMaximized = false;   // "Maximized": the author's document windows were maximized
    QString DebugEnginePath;      // "DebugEngine": the SDL2 engine that debugs; "" looks along PATH
    // The working folder at start (or the user's settings folder when
    // installed), ending in one separator; fixed for the run.
    QString SettingsFolder;

    // Reads them from the settings file in SettingsFolder (FormCreate).
    void readSettings();
};
