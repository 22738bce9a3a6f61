#include "HelpText.h"

#include "CommandBlank.h"
#include "CommandTable.h"
#include "ExplorerTree.h"

#include <array>
#include <string_view>

namespace {

// Placeholders for the values in the syntax line; they stand for a
// parameter's number in the lines below it.
constexpr std::array<const char *, 10> ParamMarks = {"①", "②", "③", "④", "⑤",
                                                     "⑥", "⑦", "⑧", "⑨", "⑩"};

struct KindText
{
    char kind;
    const char *text;
};

constexpr std::array<KindText, 5> KindTexts = {{
    {'e', "数値または変数"},
    {'v', "変数名(定数は書けない)"},
    {'n', "数値の定数のみ(変数は書けない)"},
    {'s', "文字列(\"～\"で囲む)"},
    {'F', "関数名(シナリオで定義したラベル)"},
}};

const char *kindText(char kind)
{
    for (const KindText &k : KindTexts)
        if (k.kind == kind)
            return k.text;
    return "";
}

// A description without the catalogue's pointers to the engine's help
// ("(要HELP)", "・要HELP", "HELP参照"): the kind of value the line gives after
// it says what the parameter takes instead.
std::string withoutHelpPointer(std::string description)
{
    for (const std::string_view pointer : {"(要HELP)", "・要HELP", "HELP参照"})
        for (std::size_t at; (at = description.find(pointer)) != std::string::npos;)
            description.erase(at, pointer.size());
    return description;
}

// What the insertion writes for a command without parameters.
std::string parameterlessText(const std::string &mnemonic)
{
    if (mnemonic == "A:" || mnemonic == "R:")
        return mnemonic.substr(0, 1);
    return mnemonic;
}

// The syntax line shows the blank that the insertion writes before a value
// beginning with a digit, the usual first value.
bool blankAfter(const std::string &mnemonic)
{
    return commandblank::needsBlank(mnemonic, U'0');
}

std::string syntax(const CommandEntry &entry)
{
    const std::string mnemonic = entry.mnemonic;
    if (entry.paramCount == 0)
        return parameterlessText(mnemonic);
    std::string text = mnemonic;
    if (blankAfter(mnemonic))
        text += ' ';
    for (int k = 0; k < entry.paramCount; ++k) {
        text += ParamMarks[static_cast<std::size_t>(k)];
        text += k + 1 == entry.paramCount ? ":" : ",";
    }
    return text;
}

} // namespace

std::string helpText(int commandNumber)
{
    const CommandEntry *entry = findCommand(commandNumber);
    const int row = treeRowOfCommand(commandNumber);
    if (!entry || row == 0)
        return {};
    const TreeRow place = treeRow(row);
    const char *const crlf = "\r\n";

    std::string text;
    text += std::string("【") + CommandRowCaptions[static_cast<std::size_t>(commandNumber - 1)] +
            "】" + crlf;
    text += std::string("分類: ") + TreeCategories[static_cast<std::size_t>(place.category)].caption +
            crlf;
    text += "書式: " + syntax(*entry) + crlf;
    if (entry->paramCount == 0) {
        text += std::string("パラメータ: なし") + crlf;
        return text;
    }
    text += std::string("パラメータ:") + crlf;
    for (int k = 0; k < entry->paramCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::string description = withoutHelpPointer(entry->descriptions[i]);
        text += std::string(ParamMarks[i]) + " " + (description.empty() ? "" : description + " … ") +
                kindText(entry->kinds[i]) + crlf;
    }
    return text;
}
