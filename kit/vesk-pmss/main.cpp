// vesk-pmss: the open PMS saver, started by the graphics add-in with the
// path of a BMP file.
#include "PmsSaving.h"
#include "ToolMain.h"

int main(int argc, char **argv)
{
    return runTool(argc, argv, QStringLiteral("画像ファイル(.bmp)"),
                   [](const QString &bmp) { pmssaving::save(bmp); });
}
