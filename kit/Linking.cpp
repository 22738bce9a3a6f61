#include "Linking.h"

#include "Ald.h"
#include "AtomicFile.h"
#include "Codec.h"
#include "Error.h"
#include "Folders.h"
#include "HeaderFile.h"

#include <QFile>
#include <QFileInfo>

#include <set>
#include <unordered_map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A member's file as it was found: the volumes are laid out from its size,
// and its bytes are read when the volume is written.
struct MemberFile
{
    QString path;
    int line = 0; // of the linker header
};

struct stat fileStatus(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw Error::cannotRead(path, errno);
    if (!S_ISREG(st.st_mode))
        throw Error::cannotRead(path, EISDIR);
    return st;
}

// The file as named when it is there (nearly always), else the one whose
// name differs only in letter case.
QString findFile(const QString &wanted)
{
    struct stat st;
    if (::stat(QFile::encodeName(wanted).constData(), &st) == 0)
        return wanted;
    const QString found = folders::findIgnoringCase(folders::folderOf(wanted), folders::fileNameOf(wanted));
    return QFileInfo::exists(found) ? found : QString();
}

engine::ald::MemberToWrite findMember(const QString &file, int line, const Entry &entry,
                                      const QString &objectFolder, MemberFile &found)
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
    found = {findFile(wanted), line};
    if (found.path.isEmpty())
        throw failure(file, line, QStringLiteral("ファイル \"%1\" がありません").arg(wanted));
    try {
        const struct stat st = fileStatus(found.path);
        m.data = {nullptr, size_t(st.st_size)};
        m.modified = st.st_mtim.tv_sec;
    } catch (const Error &e) {
        throw failure(file, line, e.text());
    }
    return m;
}

// Reads each member's file when the volume comes to it, into one buffer the
// size of the largest. A file that changed its size since the volume was
// laid out is refused: the archive would not hold it whole.
class MemberReader
{
public:
    MemberReader(const QString &linkerHeader, const engine::ald::Links &links, const std::vector<MemberFile> &files)
        : m_linkerHeader(linkerHeader)
    {
        for (size_t i = 0; i < links.size(); ++i)
            if (links[i])
                m_files.emplace(&*links[i], files[i]);
    }

    void put(const engine::ald::MemberToWrite &member, const engine::ald::Put &put)
    {
        const MemberFile &file = m_files.at(&member);
        try {
            read(file.path, member.data.size);
        } catch (const Error &e) {
            throw failure(m_linkerHeader, file.line, e.text());
        }
        put({m_buffer.data(), member.data.size});
    }

private:
    void read(const QString &path, size_t size)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw Error::cannotRead(path, errno);
        if (m_buffer.size() < size + 1)
            m_buffer.resize(size + 1);
        size_t got = 0;
        int error = 0;
        // One byte more than the size shows whether the file grew.
        while (got <= size) {
            const ssize_t n = ::read(fd, m_buffer.data() + got, size + 1 - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : 0;
                break;
            }
            got += size_t(n);
        }
        ::close(fd);
        if (error)
            throw Error::cannotRead(path, error);
        if (got != size)
            throw Error(QStringLiteral("ファイル \"%1\" がリンクの間に変わりました").arg(path));
    }

    QString m_linkerHeader;
    std::unordered_map<const engine::ald::MemberToWrite *, MemberFile> m_files;
    std::vector<uint8_t> m_buffer;
};

} // namespace

QStringList link(const QString &baseHeaderPath)
{
    const Block block = readBlock(baseHeaderPath);
    // Headers are written on Windows too, where "PIXA.Hed" finds "PIXA.hed".
    const QString linkerHeader = findFile(block.linkerHeader);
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
    std::vector<MemberFile> files(size_t(lines.size()));
    std::set<int> volumes;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const Entry entry = parseEntry(linkerHeader, i + 1, lines.at(i));
        links[size_t(i)] = findMember(linkerHeader, i + 1, entry, block.objectFolder, files[size_t(i)]);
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

    // Every volume is laid out before the first is written, so that no
    // volume too large leaves a set half replaced; the volumes are then
    // written member by member and replaced together, so that neither does a
    // member unreadable by then, nor a writer that dies.
    for (int volume : volumes) {
        try {
            engine::ald::volumeSize(links, volume);
        } catch (const engine::BeyondFormat &) {
            throw Error(QStringLiteral("アーカイブのボリューム %1 が大きすぎます（4 GiB まで）").arg(volume));
        }
    }
    MemberReader reader(linkerHeader, links, files);
    const auto putData = [&reader](const engine::ald::MemberToWrite &member, const engine::ald::Put &put) {
        reader.put(member, put);
    };
    std::vector<atomicfile::Replacement> replacements;
    for (int volume : volumes)
        replacements.push_back({volumePath(block.archive, volume), {}, [&, volume](const atomicfile::Put &put) {
                                    engine::ald::writeVolume(links, volume,
                                                             [&put](engine::ByteView bytes) {
                                                                 put(QByteArrayView(bytes.data, qsizetype(bytes.size)));
                                                             },
                                                             putData);
                                }});
    return atomicfile::replaceTogether(replacements);
}

} // namespace linking
