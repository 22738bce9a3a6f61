#include "ToolMain.h"

#include "Codec.h"
#include "Error.h"
#include "ToolFrame.h"

namespace {

// Bytes of a name that are no character show as such, not as the
// private-use characters they decode to.
std::string shown(const QString &text)
{
    return cp932::withBytesShown(text).toStdString();
}

} // namespace

void tell(const QString &text)
{
    toolframe::tell(shown(text));
}

int runTool(int argc, char **argv, const QString &usage, const std::function<void(const QString &)> &job)
{
    return toolframe::run(argc, argv, usage.toStdString(), [&job](const std::string &argument) {
        try {
            job(QString::fromLocal8Bit(argument));
        } catch (const Error &e) {
            throw toolframe::Failure(shown(e.text()));
        }
    });
}
