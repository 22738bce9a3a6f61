#include "Command.h"

#include "Codec.h"
#include "CommandTable.h"
#include "ExplorerTree.h"
#include "HelpText.h"

#include <QByteArray>
#include <array>
#include <mutex>

namespace {

constexpr std::size_t CommandCount = LastCommandNumber - FirstCommandNumber + 1;

// Each text is encoded on its first request and kept for the run, so its
// address stays valid for the caller to copy from.
const QByteArray &encodedHelp(int commandNumber)
{
    static std::array<QByteArray, CommandCount> texts;
    static std::array<std::once_flag, CommandCount> encoded;
    const auto index = static_cast<std::size_t>(commandNumber - FirstCommandNumber);
    std::call_once(encoded[index], [&] {
        texts[index] = cp932::encode(QString::fromStdString(helpText(commandNumber)));
    });
    return texts[index];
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
    return encodedHelp(commandNumber).constData();
}

}
