/*
 * Checks whether a new project may be started in a folder, derives where each of its files goes,
 * and writes them. `refusal` returns a message or an empty string. `create` then takes its paths
 * from `layoutOf`, makes the object and game folders, and writes the starting scenario in code
 * page 932. The compiler and linker headers follow, and DIR.HED comes last, naming the others.
 * Nothing here calls `refusal` itself, so `create` overwrites whatever already sits at those
 * paths.
 */
#include "NewProject.h"

#include "AtomicFile.h"
#include "Codec.h"
#include "Error.h"
#include "Folders.h"
#include "HeaderFile.h"

#include <QDir>
#include <QFileInfo>

namespace newproject {

namespace {

// Sets up a message window, shows a message and waits for a key.
const QString kFirstScenario = QStringLiteral(
    "\tWW 640, 480, 24:\r\n"
    "\tWV 0, 0, 640, 480:\r\n"
    "\tB1 1, 20, 300, 600, 160, 1:\r\n"
    "\tB2 1, 1, 0, 0, 0, 0:\r\n"
    "\tB3 1, 20, 20, 600, 200, 0:\r\n"
    "\tB4 1, 1, 0, 0, 1, 0:\r\n"
    "'こんにちは、世界'\r\n"
    "A\r\n");

bool holdsProject(const QString &folder)
{
    const QDir dir(folder);
    // Hidden and system files count too, and case is ignored, so "dir.hed" or "MAIN.ADV" also mark
    // the folder as taken. A folder that does not exist yet lists nothing and passes.
    return !dir.entryList({QStringLiteral("DIR.HED"), QStringLiteral("*.adv")}, QDir::Files | QDir::Hidden | QDir::System,
                          QDir::IgnoreCase)
                .isEmpty();
}

void makeFolder(const QString &folder)
{
    // `mkpath` also makes every missing parent, so making obj/ creates a brand-new project folder
    // as well.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("フォルダ \"%1\" を作れません").arg(folder));
}

} // namespace

Layout layoutOf(const QString &folder, const QString &name)
{
    // Every file name is appended straight to this root. For the name "Foo", the compiler header
    // ends in "FooCOMP.HED", the linker header in "obj/FooLINK.HED" and the archive in
    // "game/FooSA.ALD".
    const QString root = folders::withSeparator(QDir::cleanPath(QDir(folder).absolutePath()));
    Layout layout;
    layout.dirHed = root + QStringLiteral("DIR.HED");
    layout.compilerHeader = root + name + QStringLiteral("COMP.HED");
    layout.source = root + QStringLiteral("main.adv");
    layout.objectFolder = root + QStringLiteral("obj/");
    layout.linkerHeader = layout.objectFolder + name + QStringLiteral("LINK.HED");
    layout.gameFolder = root + QStringLiteral("game/");
    layout.archive = layout.gameFolder + name + QStringLiteral("SA.ALD");
    return layout;
}

QString refusal(const QString &folder, const QString &name)
{
    // Each character is tested on its own, and the first one found is named in the message. For
    // example, "a:b" is refused with ":".
    static const QString kNotInNames = QStringLiteral("/\\:*?\"<>|");
    if (name.trimmed().isEmpty())
        return QStringLiteral("プロジェクト名がありません");
    for (const QChar c : name)
        if (kNotInNames.contains(c) || c.unicode() < 0x20)
            return QStringLiteral("プロジェクト名に「%1」は使えません").arg(c);
    if (!cp932::canEncode(name))
        return QStringLiteral("プロジェクト名「%1」には Shift-JIS で表せない文字があります").arg(name);
    // The paths handed to DIR.HED are built from this absolute folder, so the folder must encode
    // as well as the name.
    if (!cp932::canEncode(QDir(folder).absolutePath()))
        return QStringLiteral("フォルダ \"%1\" のパスには Shift-JIS で表せない文字があります").arg(folder);
    // A folder that does not exist passes, because `create` makes it.
    if (QFileInfo::exists(folder) && !QFileInfo(folder).isDir())
        return QStringLiteral("\"%1\" はフォルダではありません").arg(folder);
    if (holdsProject(folder))
        return QStringLiteral("フォルダ \"%1\" にはすでに DIR.HED かソース (*.adv) があります。空のフォルダか新しいフォルダを選んでください")
            .arg(folder);
    return {};
}

Layout create(const QString &folder, const QString &name)
{
    const Layout layout = layoutOf(folder, name);
    // The folders come before any file, so a folder that cannot be made throws before anything is
    // written.
    makeFolder(layout.objectFolder);
    makeFolder(layout.gameFolder);
    atomicfile::replace(layout.source, cp932::encode(kFirstScenario));
    header::writeLines(layout.compilerHeader, header::compilerHeaderLines({QStringLiteral("main.adv")}));
    header::writeLines(layout.linkerHeader, header::linkerHeaderLines({QStringLiteral("main.sco")}));
    // DIR.HED is written after the files it names. The object folder is passed twice, once after
    // the compiler header's folder and once after the linker header.
    header::writeLines(layout.dirHed,
                       header::dirHedLines({name, layout.compilerHeader, folders::folderOf(layout.compilerHeader),
                                            layout.objectFolder, layout.linkerHeader, layout.objectFolder,
                                            layout.archive}));
    return layout;
}

} // namespace newproject
