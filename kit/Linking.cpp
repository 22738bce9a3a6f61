#include "Linking.h"

#include "Ald.h"
#include "AtomicFile.h"
#include "Codec.h"
#include "Error.h"
#include "FileAttributes.h"
#include "Folders.h"
#include "FormatBytes.h"
#include "HeaderFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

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

std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Volume 1 is the archive as named; the others are named as the reader
// looks for them.
QString volumePath(const QString &archive, int volume)
{
    if (volume == 1)
        return archive;
    return QFile::decodeName(QByteArray::fromStdString(engine::ald::volumeName(nativePath(archive), volume)));
}

std::vector<uint8_t> buildVolume(const engine::ald::Links &links, int volume)
{
    try {
        return engine::ald::volumeFile(links, volume);
    } catch (const engine::BeyondFormat &) {
        throw Error(QStringLiteral("アーカイブのボリューム %1 が大きすぎます（4 GiB まで）").arg(volume));
    }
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

// The member's data views `contents`, which its file is read into.
engine::ald::MemberToWrite loadMember(const QString &file, int line, const Entry &entry,
                                      const QString &objectFolder, QByteArray &contents)
{
    engine::ald::MemberToWrite m;
    m.volume = entry.volume;
    m.name = cp932::encode(folders::fileNameOf(entry.name)).toStdString();
    if (m.name.size() > size_t(kMaxNameBytes))
        throw failure(file, line,
                      QStringLiteral("ファイル名が長すぎます（%1 バイトまで）: %2")
                          .arg(kMaxNameBytes)
                          .arg(folders::fileNameOf(entry.name)));
    const QString wanted = folders::withSeparator(objectFolder) + entry.name;
    const QString path = files::findIgnoringCase(wanted);
    if (path.isEmpty())
        throw failure(file, line, QStringLiteral("ファイル \"%1\" がありません").arg(wanted));
    try {
        contents = atomicfile::readAll(path);
    } catch (const Error &e) {
        throw failure(file, line, e.text());
    }
    m.data = formatbytes::view(contents);
    m.modified = QFileInfo(path).lastModified().toSecsSinceEpoch();
    return m;
}

} // namespace

QStringList link(const QString &baseHeaderPath)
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

    engine::ald::Links links(size_t(lines.size()));
    // The files' bytes, which the members view until every volume is written.
    std::vector<QByteArray> contents(size_t(lines.size()));
    std::set<int> volumes;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const Entry entry = parseEntry(linkerHeader, i + 1, lines.at(i));
        links[size_t(i)] = loadMember(linkerHeader, i + 1, entry, block.objectFolder, contents[size_t(i)]);
        volumes.insert(entry.volume);
    }
    if (volumes.empty())
        throw Error(QStringLiteral("\"%1\" にリンクするファイルがありません").arg(linkerHeader));

    const bool setName = engine::ald::volumeOfName(nativePath(block.archive)) == 1;
    if (*volumes.rbegin() > 1 && !setName)
        throw failure(baseHeaderPath, block.line + 3,
                      QStringLiteral("複数のボリュームに分けるには、ALD ファイル名の拡張子の直前が A "
                                     "でなければなりません: %1")
                          .arg(block.archive));

    // Every volume is built before the first is written, so that no input
    // error leaves a set half replaced; the volumes are then replaced
    // together, so that neither does a writer that dies.
    std::vector<std::vector<uint8_t>> volumeBytes;
    volumeBytes.reserve(volumes.size());
    std::vector<atomicfile::Replacement> replacements;
    for (int volume : volumes) {
        volumeBytes.push_back(buildVolume(links, volume));
        replacements.push_back({volumePath(block.archive, volume), formatbytes::borrowed(volumeBytes.back())});
    }
    return atomicfile::replaceTogether(replacements);
}

} // namespace linking
