/*
 * Turns command-table entries and help-library text for a command number into QStrings.
 */
#include "Commandline.h"

#include "Codec.h"
#include "Command.h"
#include "CommandTable.h"

int LookupCommand(int commandNumber, QString &mnemonic, std::array<QString, 10> &descriptions)
{
    const CommandEntry *entry = findCommand(commandNumber);
    // An unknown number returns 0 before anything is written to mnemonic or descriptions.
    if (!entry)
        return 0;
    mnemonic = QString::fromUtf8(entry->mnemonic);
    for (int i = 0; i < entry->paramCount; ++i)
        descriptions[static_cast<std::size_t>(i)] =
            QString::fromUtf8(entry->descriptions[static_cast<std::size_t>(i)]);
    return entry->paramCount;
}

QString commandHelp(int commandNumber)
{
    // The library hands out code page 932 with CR LF.
    const char *text = SysCommandHelp(commandNumber);
    // A null help text gives an empty string; the replace then turns each CR LF into a single line
    // feed.
    QString help = text ? cp932::decode(QByteArray(text)) : QString();
    help.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return help;
}
