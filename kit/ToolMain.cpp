#include "ToolMain.h"

#include "Error.h"

#include <QFileInfo>

#include <cstdio>

namespace {

void tell(const QString &tool, const QString &text)
{
    std::fputs((tool + QStringLiteral(": ") + text + u'\n').toUtf8().constData(), stderr);
}

} // namespace

int runTool(int argc, char **argv, const QString &usage, const std::function<void(const QString &)> &job)
{
    const QString tool = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (argc != 2) {
        tell(tool, QStringLiteral("使い方: %1 %2").arg(tool, usage));
        return 2;
    }
    try {
        job(QString::fromLocal8Bit(argv[1]));
        return 0;
    } catch (const Error &e) {
        tell(tool, e.text());
    } catch (const std::bad_alloc &) {
        tell(tool, QStringLiteral("メモリが足りません"));
    }
    return 1;
}
