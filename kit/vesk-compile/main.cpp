// vesk-compile: the open kit's compiler, started by the editor with the
// project's base header DIR.HED; compiles with the free compiler xsys35c.
#include "Compiling.h"
#include "ToolMain.h"

#include <QFileInfo>

int main(int argc, char **argv)
{
    return runTool(argc, argv, QStringLiteral("基本ヘッダ(DIR.HED)"), [](const QString &baseHeader) {
        compiling::compile(baseHeader, QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    });
}
