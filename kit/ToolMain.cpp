#include "ToolMain.h"

#include "Codec.h"
#include "Error.h"

#include <QFileInfo>

#include <cstdio>

namespace {

QString g_tool;

} // namespace

void tell(const QString &text)
{
    // Bytes of a name that are no character show as such, not as the
    // private-use characters they decode to.
    const QString line = g_tool + QStringLiteral(": ") + cp932::withBytesShown(text) + u'\n';
    std::fputs(line.toUtf8().constData(), stderr);
}

int runTool(int argc, char **argv, const QString &usage, const std::function<void(const QString &)> &job)
{
    g_tool = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (argc != 2) {
        tell(QStringLiteral("使い方: %1 %2").arg(g_tool, usage));
        return 2;
    }
    try {
        job(QString::fromLocal8Bit(argv[1]));
        return 0;
    } catch (const Error &e) {
        tell(e.text());
    } catch (const std::bad_alloc &) {
        tell(QStringLiteral("メモリが足りません"));
    }
    return 1;
}
