// vesk-compile: the open kit's compiler, started by the editor with the
// project's base header DIR.HED. It loads no Qt.
#include "Compiling.h"
#include "ToolFrame.h"

#include <climits>
#include <unistd.h>

namespace {

std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe(path, length > 0 ? std::size_t(length) : 0);
    return exe.substr(0, exe.rfind('/'));
}

} // namespace

int main(int argc, char **argv)
{
    return toolframe::run(argc, argv, "基本ヘッダ(DIR.HED)",
                          [](const std::string &baseHeader) { compiling::compile(baseHeader, ownFolder()); });
}
