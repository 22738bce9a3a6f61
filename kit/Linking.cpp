#include "Linking.h"

#include "AldWriter.h"
#include "AtomicFile.h"
#include "Codec.h"
#include "Error.h"
#include "FileAttributes.h"
#include "Folders.h"
#include "HeaderFile.h"

#include <QDateTime>
#include <QFileInfo>

#include <map>
#include <set>

namespace linking {

namespace {

constexpr int kMaxLinks = 65535;
constexpr int kMaxVolume = 26;
// The longest name a listing's 200-byte name field carries with its NUL.
constexpr int kMaxNameBytes = 199;

Error failure(const QString &file, int line, const QString &message)
{
    return Error(QStringLiteral("\"%1\" の %2 行目: %3").arg(file).arg(line).arg(message));
}

// The position of the volume letter: the character before the extension.
qsizetype letterPosition(const QString &archive)
{
    const qsizetype nameStart = archive.size() - folders::fileNameOf(archive).size();
    const qsizetype at = archive.size() - folders::extensionOf(archive).size() - 1;
    return at >= nameStart ? at : -1;
}

QString volumePath(const QString &archive, int volume)
{
    if (volume == 1)
        return archive;
    QString path = archive;
    const qsizetype at = letterPosition(archive);
    const QChar base = archive.at(at).isLower() ? u'a' : u'A';
    path[at] = QChar(base.unicode() + volume - 1);
    return path;
}

struct Block
{
    QString linkerHeader, objectFolder, archive;
    int line; // of the "#NL" keyword, from 1
};

Block readBlock(const QString &baseHeaderPath)
{
    const QStringList lines = header::readLines(baseHeaderPath);
    const header::BaseHeader base = header::parseBaseHeader(lines);
    if (!base.linkerHeader)
        throw Error(QStringLiteral("\"%1\" に #NL の行がありません").arg(baseHeaderPath));
    const int line = int(lines.lastIndexOf(QStringLiteral("#NL"))) + 1;
    Block block{*base.linkerHeader, *base.linkInputFolder, *base.archivePath, line};
    if (block.linkerHeader.isEmpty())
        throw failure(baseHeaderPath, line + 1, QStringLiteral("リンカヘッダの指定がありません"));
    if (block.archive.isEmpty())
        throw failure(baseHeaderPath, line + 3, QStringLiteral("出力する ALD ファイルの指定がありません"));
    return block;
}

struct Entry
{
    int volume;
    QString name;
};

// "v,name": the volume in decimal, a comma, the file name.
Entry parseEntry(const QString &file, int line, const QString &text)
{
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        throw failure(file, line, QStringLiteral("「番号,ファイル名」の形ではありません: %1").arg(text));
    bool ok = false;
    const int volume = text.left(comma).toInt(&ok);
    if (!ok || volume < 1 || volume > kMaxVolume)
        throw failure(file, line,
                      QStringLiteral("ボリューム番号 \"%1\" が 1〜%2 の範囲にありません")
                          .arg(text.left(comma))
                          .arg(kMaxVolume));
    const QString name = text.mid(comma + 1);
    if (folders::fileNameOf(name).isEmpty())
        throw failure(file, line, QStringLiteral("ファイル名がありません"));
    return {volume, name};
}

aldwriter::Member loadMember(const QString &file, int line, const Entry &entry,
                             const QString &objectFolder)
{
    aldwriter::Member m;
    m.volume = entry.volume;
    m.name = cp932::encode(folders::fileNameOf(entry.name));
    if (m.name.size() > kMaxNameBytes)
        throw failure(file, line,
                      QStringLiteral("ファイル名が長すぎます（%1 バイトまで）: %2")
                          .arg(kMaxNameBytes)
                          .arg(folders::fileNameOf(entry.name)));
    const QString wanted = folders::withSeparator(objectFolder) + entry.name;
    const QString path = files::findIgnoringCase(wanted);
    if (path.isEmpty())
        throw failure(file, line, QStringLiteral("ファイル \"%1\" がありません").arg(wanted));
    try {
        m.data = atomicfile::readAll(path);
    } catch (const Error &e) {
        throw failure(file, line, e.text());
    }
    m.modified = QFileInfo(path).lastModified().toSecsSinceEpoch();
    return m;
}

} // namespace

void link(const QString &baseHeaderPath)
{
    const Block block = readBlock(baseHeaderPath);
    // Headers are written on Windows too, where "PIXA.Hed" finds "PIXA.hed".
    const QString linkerHeader = files::findIgnoringCase(block.linkerHeader);
    if (linkerHeader.isEmpty())
        throw failure(baseHeaderPath, block.line + 1,
                      QStringLiteral("リンカヘッダ \"%1\" がありません").arg(block.linkerHeader));

    QStringList lines = header::readLines(linkerHeader);
    // Empty lines at the end keep no link number that anything uses.
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.size() > kMaxLinks)
        throw failure(linkerHeader, kMaxLinks + 1,
                      QStringLiteral("リンク番号は %1 までです").arg(kMaxLinks));

    aldwriter::Links links(size_t(lines.size()));
    std::set<int> volumes;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const Entry entry = parseEntry(linkerHeader, i + 1, lines.at(i));
        links[size_t(i)] = loadMember(linkerHeader, i + 1, entry, block.objectFolder);
        volumes.insert(entry.volume);
    }
    if (volumes.empty())
        throw Error(QStringLiteral("\"%1\" にリンクするファイルがありません").arg(linkerHeader));

    const qsizetype letter = letterPosition(block.archive);
    const bool setName = letter >= 0 && block.archive.at(letter).toLower() == u'a';
    if (*volumes.rbegin() > 1 && !setName)
        throw failure(baseHeaderPath, block.line + 3,
                      QStringLiteral("複数のボリュームに分けるには、ALD ファイル名の拡張子の直前が A "
                                     "でなければなりません: %1")
                          .arg(block.archive));

    // Every volume is built before the first is written, so that no input
    // error leaves a set half replaced.
    std::map<QString, QByteArray> files;
    for (int volume : volumes)
        files[volumePath(block.archive, volume)] = aldwriter::volumeFile(links, volume);
    for (const auto &[path, bytes] : files)
        atomicfile::replace(path, bytes);
}

} // namespace linking
