#pragma once

#include "KitTable.h"

#include <QString>

// The kits the editor knows are the kit table of the open kit's library.

// True when the kit's key is in the registry (opened, never created).
bool isKitInstalled(const KitDefinition &kit);

// Reads the kit's values in the order compiler, linker, decoder, each
// straight into its path. A missing key or value reads as empty. A value that
// is not a string throws the registry's Error: that tool and the ones after it
// keep what they held.
void readKitTools(const KitDefinition &kit, QString &compiler, QString &linker, QString &decoder);

// True when path names an existing file, taken relative to the working
// folder when it is not absolute.
bool toolFileExists(const QString &path);
