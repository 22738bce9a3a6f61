#include "Command.h"

#include "Codec.h"
#include "CommandTable.h"
#include "ExplorerTree.h"
#include "HelpText.h"

#include <QByteArray>
#include <array>

namespace {

// Encoded once, on the first request; the addresses stay valid for the run.
const std::array<QByteArray, LastCommandNumber> &helpTexts()
{
    static const std::array<QByteArray, LastCommandNumber> texts = [] {
        std::array<QByteArray, LastCommandNumber> all;
        for (int number = FirstCommandNumber; number <= LastCommandNumber; ++number)
            all[static_cast<std::size_t>(number - FirstCommandNumber)] =
                cp932::encode(QString::fromStdString(helpText(number)));
        return all;
    }();
    return texts;
}

} // namespace

extern "C" {

std::int32_t SysCommandID(std::int32_t rowIndex)
{
    if (rowIndex < 0 || rowIndex >= TreeRowCount)
        return 0;
    return treeRow(rowIndex + 1).command;
}

const char *SysCommandHelp(std::int32_t commandNumber)
{
    if (commandNumber < FirstCommandNumber || commandNumber > LastCommandNumber)
        return "";
    return helpTexts()[static_cast<std::size_t>(commandNumber - FirstCommandNumber)].constData();
}

}
