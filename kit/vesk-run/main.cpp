// vesk-run: the open kit's decoder, started by the editor in the game's
// folder with that folder's path; runs the game with Debian's engine.
#include "GameRunning.h"
#include "ToolMain.h"

int main(int argc, char **argv)
{
    return runTool(argc, argv, QStringLiteral("ゲームのフォルダ"),
                   [](const QString &folder) { gamerunning::run(folder); });
}
