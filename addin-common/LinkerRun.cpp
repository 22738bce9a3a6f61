#include "LinkerRun.h"

#include "Error.h"
#include "FileAttributes.h"
#include "HeaderFile.h"
#include "Process.h"

#include <QFileInfo>

#include <cerrno>

namespace linker {

namespace {

Error cannotStart(const QString &linkerPath)
{
    if (linkerPath.isEmpty())
        return Error(QStringLiteral("リンカが設定されていません。VESK の設定でリンカを選んでください。"));
    const QFileInfo info(linkerPath);
    const QString reason = !info.exists() ? Error::reason(ENOENT)
                           : !info.isFile() || !info.isExecutable()
                               ? QStringLiteral("実行できるファイルではありません")
                               : QStringLiteral("起動できませんでした");
    return Error(QStringLiteral("リンカ \"%1\" を起動できません: %2").arg(linkerPath, reason));
}

} // namespace

void run(const QString &linkerPath, const QString &baseHeaderPath, const QStringList &baseHeaderLines)
{
    header::writeLines(baseHeaderPath, baseHeaderLines);
    if (!process::runAndWait(files::shortName(linkerPath), baseHeaderPath))
        throw cannotStart(linkerPath);
}

} // namespace linker
