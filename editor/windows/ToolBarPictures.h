#pragma once

#include <QIcon>

// The pictures of the main window's tool bar, drawn in code so they stay
// crisp at the buttons' 16-pixel glyph size and at any device pixel ratio.
enum class ToolBarPicture { New, Open, Save, Undo, Cut, Copy, Paste, Find, Compile, Link, Run,
                            CompileLinkRun, AddIn, Help };

QIcon toolBarPicture(ToolBarPicture picture);
