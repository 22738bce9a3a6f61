// Every command of the catalogue, inserted as the insertion dialog writes it
// with a value of each parameter's kind, compiled by both compilers for every
// version: where the open compiler takes the command, vesk-compile makes the
// same page; where it does not, vesk-compile refuses it too.
#include "Codec.h"
#include "CommandTable.h"
#include "CommandText.h"
#include "Differential.h"
#include "TestEnvironment.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace compilerproof;

namespace {

// A value of the kind as an author types it into the dialog.
QString valueOf(char kind)
{
    switch (kind) {
    case 'v': return QStringLiteral("V");
    case 'n': return QStringLiteral("2");
    case 's': return QStringLiteral("\"a\"");
    case 'F': return QStringLiteral("f");
    default: return QStringLiteral("1");
    }
}

// The line the dialog inserts for the command.
QString insertedLine(const CommandEntry &command)
{
    const QString mnemonic = QString::fromUtf8(command.mnemonic);
    if (command.paramCount == 0)
        return parameterlessCommandText(mnemonic, true);
    QStringList values;
    for (int i = 0; i < command.paramCount; ++i)
        values << valueOf(command.kinds[i]);
    return assembleCommandText(mnemonic, values, true);
}

// The command between a variable it may use and a function it may name.
Project projectOf(const CommandEntry &command, Version version)
{
    const QString source = QStringLiteral("!V:0!\r\n") + insertedLine(command).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
                           + QStringLiteral("R\r\n**f:\r\n~0,0:\r\n");
    return {version, "#SYSTEM35\r\na.adv\r\n", {{"a.adv", cp932::encode(source).toStdString()}}};
}

TEST(CatalogueCommands, CompileAlikeAsInserted)
{
    const Compilers compilers = Compilers::ofThisBuild();
    if (!compilers.haveOpenCompiler())
        GTEST_SKIP() << "the open compiler is not at " << compilers.openCompiler.toStdString();
    const QString folder = testenv::freshFolder(QStringLiteral("命令一覧"));
    for (Version version : kVersions) {
        std::vector<Project> projects;
        QStringList folders;
        for (const CommandEntry &command : CommandTable) {
            projects.push_back(projectOf(command, version));
            folders << QStringLiteral("%1/%2 %3").arg(folder, QLatin1String(versionName(version))).arg(folders.size() + 1);
        }
        const std::vector<Verdict> verdicts = compareAll(projects, folders, compilers);
        int accepted = 0;
        for (size_t i = 0; i < verdicts.size(); ++i) {
            EXPECT_TRUE(verdicts[i].difference.isEmpty())
                << versionName(version) << " " << insertedLine(CommandTable[i]).trimmed().toStdString() << ": "
                << verdicts[i].difference.toStdString();
            accepted += verdicts[i].openAccepted;
        }
        // The catalogue is the engine's: most of it compiles for every version.
        EXPECT_GT(accepted, int(CommandTable.size()) / 2) << versionName(version);
    }
}

} // namespace
