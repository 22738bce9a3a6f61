/*
 * Turns a base header into the project's layout: the compiler header it names, resolved beside it,
 * and that header's non-empty entries as pages, each located in the compiler header's folder.
 */
#include "ProjectLayout.h"

#include "Error.h"
#include "Folders.h"
#include "HeaderFile.h"

#include <QDir>
#include <QFileInfo>

namespace project {

Layout readLayout(const QString &baseHeaderPath)
{
    const header::BaseHeader base = header::parseBaseHeader(header::readLines(baseHeaderPath));
    if (!base.compilerHeader || base.compilerHeader->isEmpty())
        throw Error(QStringLiteral("\"%1\" にコンパイラヘッダがありません").arg(baseHeaderPath));
    Layout layout;
    layout.compilerHeader = QFileInfo(QFileInfo(baseHeaderPath).dir(), *base.compilerHeader).absoluteFilePath();
    const QString folder = folders::folderOf(layout.compilerHeader);
    const QStringList entries = header::compilerHeaderEntries(header::readLines(layout.compilerHeader));
    // Numbers come from the index, so empty entries are skipped but still counted: entries "A",
    // "", "B" give pages 1 and 3.
    for (int index = 0; index < entries.size(); ++index)
        if (!entries[index].isEmpty())
            layout.pages.append({index + 1, entries[index], folders::findIgnoringCase(folder, entries[index])});
    return layout;
}

} // namespace project
