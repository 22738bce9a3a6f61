#include "Commandline.h"

#include "CommandTable.h"

int LookupCommand(int commandNumber, QString &mnemonic, std::array<QString, 10> &descriptions)
{
    const CommandEntry *entry = findCommand(commandNumber);
    if (!entry)
        return 0;
    mnemonic = QString::fromUtf8(entry->mnemonic);
    for (int i = 0; i < entry->paramCount; ++i)
        descriptions[static_cast<std::size_t>(i)] =
            QString::fromUtf8(entry->descriptions[static_cast<std::size_t>(i)]);
    return entry->paramCount;
}
