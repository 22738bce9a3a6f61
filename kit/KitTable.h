#pragma once

#include <QString>
#include <array>

// The System 3.x development kits, and how each registers its tools in the
// registry: a key under the current user's root with three named string
// values. The editor offers the kits whose key is there; the open kit
// registers itself under every key that is missing.
struct KitDefinition
{
    int tag;                 // the kit number stored as KitKind ("System")
    QString caption;         // the settings dialog's radio button
    QString key;             // below HKEY_CURRENT_USER
    QString compilerValue;
    QString linkerValue;
    QString decoderValue;
    QString systemVersion;   // of the engine the kit builds for: "3.5", "3.6", "3.8"
};

// The System35 kit names its values in half-width katakana; the later kits
// call the decoder "Run".
extern const std::array<KitDefinition, 3> kKits;

// The kit with this number, or nullptr.
const KitDefinition *kitOfTag(int tag);
