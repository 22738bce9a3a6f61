// The editor's marks and the kit's compiler agree: over generated projects
// and their mutants, every error vesk-compile reports on a page is an error
// mark at the same place with the same reason in the editor's index of the
// project, and the editor marks no error that vesk-compile does not report.
#include "Differential.h"
#include "Mutation.h"
#include "ProjectGenerator.h"
#include "ProjectSession.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using namespace compilerproof;

// Twenty seeds per version, each compiled as generated and as mutated.
constexpr uint32_t kSeeds = 20;

using Told = std::tuple<QString, int, int, QString>;   // file name, line, column, reason

// The project laid out as the new-project command lays it out, DIR.HED's path.
QString layOut(const Project &project, const QString &folder)
{
    // The source, object, game and work folders of the layout.
    for (const QString &sub : {QStringLiteral("src"), QStringLiteral("obj"), QStringLiteral("game"), QStringLiteral("作業")})
        QDir().mkpath(folder + u'/' + sub);
    testenv::writeFile(folder + QStringLiteral("/src/COMP.HED"), QByteArray::fromStdString(project.compilerHeader));
    for (const SourceFile &source : project.sources)
        testenv::writeFile(folder + QStringLiteral("/src/") + QString::fromStdString(source.path),
                           QByteArray::fromStdString(source.bytes));
    // The work folder's Vesk.ini names the engine version.
    testenv::writeFile(folder + QStringLiteral("/作業/Vesk.ini"),
                       "[VESK]\r\nSystem=" + systemSetting(project.version).toLatin1() + "\r\n");
    const QString dirHed = folder + QStringLiteral("/DIR.HED");
    // DIR.HED, written as UTF-8, points at COMP.HED, the source and object folders, the link
    // header and the archive in game, all under this project's folder.
    testenv::writeFile(dirHed, (QStringLiteral("#NAME\r\nT\r\n#CANT\r\n%1/src/COMP.HED\r\n%1/src/\r\n%1/obj/\r\n"
                                               "#NL\r\n%1/obj/LINK.HED\r\n%1/obj/\r\n%1/game/TSA.ALD\r\n")
                                    .arg(folder))
                                   .toUtf8());
    return dirHed;
}

std::set<Told> compilerErrors(const QString &folder, const QString &dirHed)
{
    // Runs vesk-compile on DIR.HED from the work folder, where layOut put Vesk.ini, allowing it
    // two minutes.
    QProcess process;
    process.setWorkingDirectory(folder + QStringLiteral("/作業"));
    process.start(QStringLiteral(VESK_COMPILE), {dirHed});
    process.waitForFinished(120000);
    static const QRegularExpression place(QStringLiteral(R"(^(.+) line (\d+) column (\d+): (.*)$)"));
    std::set<Told> told;
    for (const QString &line : QString::fromUtf8(process.readAllStandardError()).split(u'\n')) {
        const QRegularExpressionMatch m = place.match(line);
        // Reasons that begin with 警告 are warnings and are left out; only the file name is kept, so
        // both sides compare on the same key.
        if (m.hasMatch() && !m.captured(4).startsWith(QStringLiteral("警告")))
            told.emplace(QFileInfo(m.captured(1)).fileName(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4));
    }
    return told;
}

std::set<Told> editorErrors(const Project &project, const QString &dirHed)
{
    // The session reads each page straight from disk; an unreadable file yields no bytes and the
    // reason "cannot read".
    ProjectSession session([](const QString &path) -> project::PageText {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {std::nullopt, QStringLiteral("cannot read")};
        return {file.readAll(), {}};
    });
    // Versions other than System36 and System38 map to System35.
    session.setEngineVersion([&project] {
        return project.version == Version::System36   ? scompiler::Version::System36
               : project.version == Version::System38 ? scompiler::Version::System38
                                                      : scompiler::Version::System35;
    });
    session.open(dirHed);
    // flush is called before the index is read, so the marks are those of the opened project.
    session.flush();
    std::set<Told> marked;
    // Only Error marks on the project's pages count, keyed like the compiler's: file name, line,
    // column, reason.
    for (int page = 0; page < session.projectPageCount(); ++page)
        for (const TextMark &mark : session.index().marks(page))
            if (mark.kind == TextMark::Kind::Error)
                marked.emplace(QFileInfo(session.index().pageFile(page).path).fileName(), mark.line, mark.column,
                               mark.reason);
    return marked;
}

std::string shown(const std::set<Told> &told)
{
    std::string text;
    // One indented line per report, for the failure message.
    for (const auto &[file, line, column, reason] : told)
        text += QStringLiteral("  %1 %2:%3 %4\n").arg(file).arg(line).arg(column).arg(reason).toStdString();
    return text;
}

TEST(EditorAgreement, MarksWhatTheCompilerReportsAndNothingElse)
{
    const QString root = testenv::freshFolder(QStringLiteral("agreement"));
    int withErrors = 0;
    for (const Version version : kVersions) {
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            for (const bool mutated : {false, true}) {
                const Project generated = generateProject(seed, version);
                const Project project = mutated ? mutateProject(generated, seed) : generated;
                // Each run gets its own folder by version, seed and mutation, so no layout is
                // reused.
                const QString folder = QStringLiteral("%1/%2-%3-%4").arg(root, versionName(version)).arg(seed).arg(mutated);
                const QString dirHed = layOut(project, folder);
                const std::set<Told> compiler = compilerErrors(folder, dirHed);
                const std::set<Told> editor = editorErrors(project, dirHed);
                // Counts projects in which the compiler found errors, for the check after the
                // loops.
                withErrors += compiler.empty() ? 0 : 1;
                EXPECT_EQ(editor, compiler) << versionName(version) << " seed " << seed << (mutated ? " mutated" : "")
                                            << "\ncompiler:\n" << shown(compiler) << "editor:\n" << shown(editor);
            }
        }
    }
    // The mutants do give the comparison errors to agree on.
    EXPECT_GT(withErrors, int(kSeeds));
}

} // namespace
