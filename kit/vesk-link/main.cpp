// vesk-link: the open ALD linker, started by the editor and the add-ins
// with the path of a base header.
#include "Linking.h"
#include "ToolMain.h"

int main(int argc, char **argv)
{
    return runTool(argc, argv, QStringLiteral("基本ヘッダ(.HED)"), [](const QString &baseHeader) {
        for (const QString &volume : linking::link(baseHeader))
            tell(QStringLiteral("前回中断された書き込みを完了しました: %1").arg(volume));
    });
}
