// vesk-decompile: a game folder made into a project folder that builds the
// same game again (Decompiling.h says what it writes). Progress and notes go
// to standard output, a failure to standard error. It loads no Qt.
#include "Decompiling.h"
#include "ToolFrame.h"

#include <cstdio>

int main(int argc, char **argv)
{
    return toolframe::runOnTwo(argc, argv, "ゲームのフォルダ プロジェクトのフォルダ",
                               [](const std::string &game, const std::string &project) {
                                   decompiling::decompileGame(game, project, [](const std::string &line) {
                                       std::fputs((line + '\n').c_str(), stdout);
                                       std::fflush(stdout);
                                   });
                               });
}
