/*
 * Holds the three kits in tag order 1 to 3 and looks one up by its tag with a linear search.
 */
#include "KitTable.h"

const std::array<KitDefinition, 3> kKits{{
    {1, QStringLiteral("System35開発環境"), QStringLiteral("Software\\AliceSoft\\Sys35開発"),
     QStringLiteral("ｺﾝﾊﾟｲﾗ"), QStringLiteral("ﾘﾝｶ"), QStringLiteral("ﾃﾞｺｰﾀﾞ"), QStringLiteral("3.5")},
    {2, QStringLiteral("System36開発環境"), QStringLiteral("Software\\AliceSoft\\Sys36IDE"),
     QStringLiteral("Compiler"), QStringLiteral("Linker"), QStringLiteral("Run"), QStringLiteral("3.6")},
    {3, QStringLiteral("System38開発環境"), QStringLiteral("Software\\AliceSoft\\Sys38IDE"),
     QStringLiteral("Compiler"), QStringLiteral("Linker"), QStringLiteral("Run"), QStringLiteral("3.8")},
}};

// Points into kKits and stays valid for the whole run; a tag outside 1 to 3 gives nullptr.
const KitDefinition *kitOfTag(int tag)
{
    for (const KitDefinition &kit : kKits)
        if (kit.tag == tag)
            return &kit;
    return nullptr;
}
