// vesk-pmss: the open PMS saver, started by the graphics add-in with the
// path of a BMP file. It loads no Qt: the add-in starts it once a picture.
#include "PmsSaving.h"
#include "ToolFrame.h"

int main(int argc, char **argv)
{
    return toolframe::run(argc, argv, "画像ファイル(.bmp)", [](const std::string &bmp) { pmssaving::save(bmp); });
}
