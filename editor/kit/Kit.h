#pragma once

#include <QString>
#include <array>

// The System 3.x development kits the editor knows, and how each registers
// its tools in the registry: a key under the current user's root with three
// named string values.
struct KitDefinition
{
    int tag;                 // the kit number stored as KitKind
    QString caption;         // the settings dialog's radio button
    QString key;             // below HKEY_CURRENT_USER
    QString compilerValue;
    QString linkerValue;
    QString decoderValue;
};

// The System35 kit names its values in half-width katakana; the later kits
// call the decoder "Run".
extern const std::array<KitDefinition, 3> kKits;

// The kit with this number, or nullptr.
const KitDefinition *kitOfTag(int tag);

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
