#include "Compiling.h"

#include "Ald.h"
#include "AtomicFile.h"
#include "Codec.h"
#include "Error.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "KitTable.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>

namespace compiling {

namespace {

const QString kCompilerName = QStringLiteral("xsys35c");
// The name the compiler gives the archive it writes in our temporary folder.
const QString kArchiveName = QStringLiteral("VESK");

struct Project
{
    QString compilerHeader;   // found, absolute
    QString objectFolder;     // with its separator
    QStringList entries;      // the sources, in the order of their pages
};

Project readProject(const QString &baseHeaderPath)
{
    const QStringList lines = header::readLines(baseHeaderPath);
    const header::BaseHeader base = header::parseBaseHeader(lines);
    if (!base.compilerHeader)
        throw Error(QStringLiteral("\"%1\" に #CANT の行がありません").arg(baseHeaderPath));
    const int line = int(lines.lastIndexOf(QStringLiteral("#CANT"))) + 1;
    if (base.compilerHeader->isEmpty())
        throw header::lineError(baseHeaderPath, line + 1, QStringLiteral("コンパイラヘッダの指定がありません"));
    if (base.objectFolder->isEmpty())
        throw header::lineError(baseHeaderPath, line + 3, QStringLiteral("オブジェクトの出力先フォルダの指定がありません"));

    Project project;
    // Headers are written on Windows too, where "COMP.HED" finds "comp.hed".
    project.compilerHeader = folders::existingFileIgnoringCase(QFileInfo(*base.compilerHeader).absoluteFilePath());
    if (project.compilerHeader.isEmpty())
        throw header::lineError(baseHeaderPath, line + 1,
                      QStringLiteral("コンパイラヘッダ \"%1\" がありません").arg(*base.compilerHeader));
    project.objectFolder = folders::withSeparator(QFileInfo(*base.objectFolder).absoluteFilePath());

    const QStringList sources = header::readLines(project.compilerHeader);
    if (sources.value(0) != QLatin1String("#SYSTEM35"))
        throw header::lineError(project.compilerHeader, 1, QStringLiteral("1 行目が #SYSTEM35 ではありません"));
    // The compiler makes a page of every line but the first that is not
    // empty; an empty line keeps no page.
    for (const QString &source : sources.mid(1))
        if (!source.isEmpty())
            project.entries << source;
    if (project.entries.isEmpty())
        throw header::lineError(project.compilerHeader, 2, QStringLiteral("コンパイルするソースがありません"));
    return project;
}

QString objectPath(const Project &project, const QString &entry)
{
    return project.objectFolder + objectNameOf(entry);
}

// Objects of an earlier build, found as the linker finds them.
void removeObjects(const Project &project)
{
    for (const QString &entry : project.entries) {
        const QString object = folders::existingFileIgnoringCase(objectPath(project, entry));
        if (!object.isEmpty())
            QFile::remove(object);
    }
}

// Each page of the compiler's archive as the object of its entry, each
// file replaced whole.
void writeObjects(const Project &project, const QString &archive)
{
    const std::string archivePath = QFile::encodeName(archive).toStdString();
    std::vector<engine::ald::Member> pages;
    try {
        pages = engine::ald::listSet(archivePath);
    } catch (const std::exception &) {
        throw Error(QStringLiteral("コンパイラの書いたアーカイブ \"%1\" が読めません").arg(archive));
    }
    if (pages.size() != size_t(project.entries.size()))
        throw Error(QStringLiteral("コンパイラが %1 個のソースから %2 ページを作りました")
                        .arg(project.entries.size())
                        .arg(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::vector<uint8_t> data = engine::ald::readMember(archivePath, 0, pages[i].link);
        const QString object = objectPath(project, project.entries[qsizetype(i)]);
        QDir().mkpath(QFileInfo(object).absolutePath());
        atomicfile::replace(object, QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size())));
    }
}

void passOn(const QByteArray &report)
{
    std::fwrite(report.constData(), 1, size_t(report.size()), stderr);
    std::fflush(stderr);
}

// The first `bytes` bytes of a UTF-8 line as text; a character cut in two
// is left out.
QString utf8Prefix(const QByteArray &line, qsizetype bytes)
{
    QByteArray head = line.left(std::max<qsizetype>(0, bytes));
    while (!head.isEmpty()) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(head);
        if (!utf8.hasError())
            return text;
        head.chop(1);
    }
    return {};
}

QByteArray asUtf8(const QByteArray &line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line);
    return utf8.hasError() ? cp932::decode(line).toUtf8() : line;
}

} // namespace

QString findCompiler(const QString &ownFolder)
{
    const QString onPath = QStandardPaths::findExecutable(kCompilerName);
    if (!onPath.isEmpty())
        return onPath;
    const QFileInfo beside(QDir(ownFolder).filePath(kCompilerName));
    return beside.isFile() && beside.isExecutable() ? beside.absoluteFilePath() : QString();
}

QString systemVersion(const QString &workingFolder, const QString &ownFolder)
{
    for (const QString &folder : {workingFolder, ownFolder}) {
        const QString chosen = SettingsFile(folder).readText(QStringLiteral("VESK"), QStringLiteral("System"));
        if (chosen.isEmpty())
            continue;
        if (const KitDefinition *kit = kitOfTag(profile::parseInteger(chosen).value_or(0)))
            return kit->systemVersion;
        break;
    }
    return kKits.front().systemVersion;
}

QString objectNameOf(const QString &entry)
{
    return folders::changeExtension(entry, QStringLiteral(".sco"));
}

QByteArray reportOf(const QByteArray &compilerOutput, const QString &headerFolder)
{
    static const QRegularExpression place(QStringLiteral(R"(^(.+?) line (\d+) column (\d+): (.*)$)"));
    static const QRegularExpression caret(QStringLiteral(R"(^ *\^$)"));
    QList<QByteArray> lines = compilerOutput.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        line = asUtf8(line);
    }
    QByteArray report;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = place.match(QString::fromUtf8(lines[i]));
        if (!match.hasMatch()) {
            report += lines[i] + '\n';
            continue;
        }
        const QString file = QDir::cleanPath(QDir(headerFolder).absoluteFilePath(match.captured(1)));
        int column = match.captured(3).toInt();
        const bool echoed = i + 1 < lines.size() && !place.match(QString::fromUtf8(lines[i + 1])).hasMatch();
        if (echoed)
            column = int(cp932::encode(utf8Prefix(lines[i + 1], column - 1)).size()) + 1;
        report += QStringLiteral("%1 line %2 column %3: %4\n")
                      .arg(file, match.captured(2))
                      .arg(column)
                      .arg(match.captured(4))
                      .toUtf8();
        if (!echoed)
            continue;
        report += lines[++i] + '\n';
        if (i + 1 < lines.size() && caret.match(QString::fromUtf8(lines[i + 1])).hasMatch()) {
            report += QByteArray(column - 1, ' ') + "^\n";
            ++i;
        }
    }
    return report;
}

void compile(const QString &baseHeaderPath, const QString &ownFolder)
{
    const Project project = readProject(baseHeaderPath);
    const QString compiler = findCompiler(ownFolder);
    if (compiler.isEmpty())
        throw Error(QStringLiteral(
            "コンパイラ xsys35c が見つかりません。xsys35c をソースから作り"
            "（https://github.com/kichikuou/xsys35c）、PATH の通ったフォルダか %1 に置いてください")
                        .arg(ownFolder));
    QTemporaryDir work;
    if (!work.isValid())
        throw Error(QStringLiteral("一時フォルダを作れません: %1").arg(work.errorString()));

    QProcess child;
    child.setProgram(compiler);
    child.setArguments({QStringLiteral("--encoding=sjis"), QStringLiteral("--sys-ver"),
                        systemVersion(QDir::currentPath(), ownFolder), QStringLiteral("--hed"),
                        project.compilerHeader, QStringLiteral("--ald"), kArchiveName,
                        QStringLiteral("--outdir"), work.path()});
    child.setWorkingDirectory(work.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start();
    if (!child.waitForStarted(-1)) {
        removeObjects(project);
        throw Error(QStringLiteral("コンパイラ \"%1\" を起動できません: %2").arg(compiler, child.errorString()));
    }
    child.waitForFinished(-1);
    passOn(reportOf(child.readAll(), QFileInfo(project.compilerHeader).absolutePath()));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        removeObjects(project);
        throw Error(child.exitStatus() == QProcess::NormalExit
                        ? QStringLiteral("コンパイルに失敗しました（終了コード %1）").arg(child.exitCode())
                        : QStringLiteral("コンパイラが異常終了しました"));
    }
    try {
        writeObjects(project, QDir(work.path()).filePath(kArchiveName + QStringLiteral("SA.ALD")));
    } catch (const Error &) {
        removeObjects(project);
        throw;
    }
}

} // namespace compiling
