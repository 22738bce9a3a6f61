// vesk-compile against the open compiler on the verified samples of the
// compiled pages: each sample's sources, compiled by both as a project of
// the sample's version, give the same pages, or are refused by both.
#include "Codec.h"
#include "Differential.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace compilerproof;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample's compiler header and the sources it lists that are there.
Project projectOf(const QString &sample, Version version)
{
    Project project;
    project.version = version;
    const QByteArray header = readAll(sample + QStringLiteral("/comp.hed"));
    project.compilerHeader = header.toStdString();
    for (const QString &entry : compilerHeaderEntries(header)) {
        const QString path = sample + QLatin1Char('/') + entry;
        if (QFileInfo(path).isFile())
            project.sources.push_back({cp932::encode(entry).toStdString(), readAll(path).toStdString()});
    }
    return project;
}

TEST(ScenarioSamples, CompileAlikeAndAsRecorded)
{
    const Compilers compilers = Compilers::ofThisBuild();
    if (!compilers.haveOpenCompiler())
        GTEST_SKIP() << "the open compiler is not at " << compilers.openCompiler.toStdString();
    const QDir samples(QStringLiteral(VESK_SCENARIO_SAMPLES));
    int compared = 0;
    for (const QString &name : samples.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QStringList record = QString::fromUtf8(readAll(samples.filePath(name) + QStringLiteral("/result.txt")))
                                       .split(QLatin1Char('\n'));
        const std::optional<Version> version = sampleVersion(record.value(0));
        if (!version)
            continue;
        SCOPED_TRACE(name.toStdString());
        ++compared;
        const QString folder = QStringLiteral(VESK_PROOF_FOLDER "/sample ") + name;
        const Verdict verdict = compareCompilers(projectOf(samples.filePath(name), *version), folder, compilers);
        // The project around the sources is laid out right when the open
        // compiler does with it what it did with the sample.
        EXPECT_EQ(verdict.openAccepted, record.value(1) == QLatin1String("rc=0")) << verdict.openReport.toStdString();
        EXPECT_TRUE(verdict.difference.isEmpty())
            << verdict.difference.toStdString() << "\nthe project is kept in " << folder.toStdString();
        if (verdict.difference.isEmpty())
            QDir(folder).removeRecursively();
    }
    EXPECT_GT(compared, 40);
}

} // namespace
