// vesk-link: the open ALD linker, started by the editor and the add-ins
// with the path of a base header.
#include "Linking.h"
#include "ToolMain.h"

int main(int argc, char **argv)
{
    return runTool(argc, argv, QStringLiteral("基本ヘッダ(.HED)"), linking::link);
}
