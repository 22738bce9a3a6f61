#include "Linking.h"

#include "Ald.h"
#include "AtomicFile.h"
#include "Codec.h"
#include "Error.h"
#include "Folders.h"
#include "HeaderFile.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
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
        throw header::lineError(baseHeaderPath, line + 1, QStringLiteral("リンカヘッダの指定がありません"));
    if (block.archive.isEmpty())
        throw header::lineError(baseHeaderPath, line + 3, QStringLiteral("出力する ALD ファイルの指定がありません"));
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
        throw header::lineError(file, line, QStringLiteral("「番号,ファイル名」の形ではありません: %1").arg(text));
    bool ok = false;
    const int volume = text.left(comma).toInt(&ok);
    if (!ok || volume < 1 || volume > kMaxVolume)
        throw header::lineError(file, line,
                      QStringLiteral("ボリューム番号 \"%1\" が 1〜%2 の範囲にありません")
                          .arg(text.left(comma))
                          .arg(kMaxVolume));
    const QString name = text.mid(comma + 1);
    if (folders::fileNameOf(name).isEmpty())
        throw header::lineError(file, line, QStringLiteral("ファイル名がありません"));
    return {volume, name};
}

// A member's file as it was found: the volumes are laid out from its size,
// and its bytes are read when the volume is written.
// The file as named when it is there (nearly always), else the one whose
// name differs only in letter case; empty when there is neither.
QString findFile(const QString &wanted)
{
    struct stat st;
    if (::stat(QFile::encodeName(wanted).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return wanted;
    const QString found = folders::findIgnoringCase(folders::folderOf(wanted), folders::fileNameOf(wanted));
    return QFileInfo(found).isFile() ? found : QString();
}

// A member's file as it was found: the volumes are laid out from its size,
// and its bytes are read when the volume is written.
struct MemberFile
{
    QString path;      // for messages
    QByteArray native; // to open it by in the objects' folder
    int line = 0;      // of the linker header
};

// The objects' folder, opened once: members are found and read by their
// names in it, which spares the system looking up the whole path each time.
class ObjectFolder
{
public:
    explicit ObjectFolder(const QString &folder)
        : m_folder(folders::withSeparator(folder))
        , m_fd(::open(QFile::encodeName(m_folder.isEmpty() ? QStringLiteral(".") : m_folder).constData(),
                      O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~ObjectFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ObjectFolder(const ObjectFolder &) = delete;
    ObjectFolder &operator=(const ObjectFolder &) = delete;

    QString pathOf(const QString &name) const { return m_folder + name; }

    // The file `name`, or the one whose name differs only in letter case,
    // with its status; nullopt when there is neither. Throws Error when it
    // cannot be looked at.
    std::optional<MemberFile> find(const QString &name, struct stat &status) const
    {
        MemberFile file{pathOf(name), QFile::encodeName(m_fd >= 0 ? name : pathOf(name)), 0};
        const int looked = ::fstatat(folder(), file.native.constData(), &status, 0);
        if (looked == 0 && S_ISREG(status.st_mode))
            return file;
        if (looked != 0 && errno != ENOENT && errno != ENOTDIR)
            throw Error::cannotRead(file.path, errno);
        const QString found = findFile(file.path);
        if (found.isEmpty())
            return std::nullopt;
        file = {found, QFile::encodeName(QFileInfo(found).absoluteFilePath()), 0};
        if (::stat(file.native.constData(), &status) != 0)
            throw Error::cannotRead(file.path, errno);
        return file;
    }

    int open(const MemberFile &file) const { return ::openat(folder(), file.native.constData(), O_RDONLY | O_CLOEXEC); }

private:
    int folder() const { return m_fd >= 0 ? m_fd : AT_FDCWD; }

    QString m_folder;
    int m_fd;
};

engine::ald::MemberToWrite findMember(const QString &file, int line, const Entry &entry,
                                      const ObjectFolder &objects, MemberFile &found)
{
    engine::ald::MemberToWrite m;
    m.volume = entry.volume;
    m.name = cp932::encode(folders::fileNameOf(entry.name)).toStdString();
    if (m.name.size() > size_t(kMaxNameBytes))
        throw header::lineError(file, line,
                      QStringLiteral("ファイル名が長すぎます（%1 バイトまで）: %2")
                          .arg(kMaxNameBytes)
                          .arg(folders::fileNameOf(entry.name)));
    struct stat status;
    std::optional<MemberFile> member;
    try {
        member = objects.find(entry.name, status);
    } catch (const Error &e) {
        throw header::lineError(file, line, e.text());
    }
    if (!member)
        throw header::lineError(file, line, QStringLiteral("ファイル \"%1\" がありません").arg(objects.pathOf(entry.name)));
    found = *member;
    found.line = line;
    m.data = {nullptr, size_t(status.st_size)};
    m.modified = status.st_mtim.tv_sec;
    return m;
}

// Reads each member's file when the volume comes to it, into one buffer the
// size of the largest. A file that changed its size since the volume was
// laid out is refused: the archive would not hold it whole.
class MemberReader
{
public:
    MemberReader(const QString &linkerHeader, const ObjectFolder &objects, const engine::ald::Links &links,
                 const std::vector<MemberFile> &files)
        : m_linkerHeader(linkerHeader)
        , m_objects(objects)
    {
        for (size_t i = 0; i < links.size(); ++i)
            if (links[i])
                m_files.emplace(&*links[i], files[i]);
    }

    void put(const engine::ald::MemberToWrite &member, const engine::ald::Put &put)
    {
        const MemberFile &file = m_files.at(&member);
        try {
            read(file, member.data.size);
        } catch (const Error &e) {
            throw header::lineError(m_linkerHeader, file.line, e.text());
        }
        put({m_buffer.data(), member.data.size});
    }

private:
    void read(const MemberFile &file, size_t size)
    {
        const int fd = m_objects.open(file);
        if (fd < 0)
            throw Error::cannotRead(file.path, errno);
        if (m_buffer.size() < size + 1)
            m_buffer.resize(size + 1);
        size_t got = 0;
        int error = 0;
        // One byte more than the size is asked for, to see whether the file
        // grew; a file's read returns less than asked only at its end.
        for (;;) {
            const size_t wanted = size + 1 - got;
            const ssize_t n = ::read(fd, m_buffer.data() + got, wanted);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            got += size_t(n);
            if (size_t(n) < wanted || got > size)
                break;
        }
        ::close(fd);
        if (error)
            throw Error::cannotRead(file.path, error);
        if (got != size)
            throw Error(QStringLiteral("ファイル \"%1\" がリンクの間に変わりました").arg(file.path));
    }

    QString m_linkerHeader;
    const ObjectFolder &m_objects;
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
        throw header::lineError(baseHeaderPath, block.line + 1,
                      QStringLiteral("リンカヘッダ \"%1\" がありません").arg(block.linkerHeader));

    QStringList lines = header::readLines(linkerHeader);
    // Empty lines at the end keep no link number that anything uses.
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.size() > kMaxLinks)
        throw header::lineError(linkerHeader, kMaxLinks + 1,
                      QStringLiteral("リンク番号は %1 までです").arg(kMaxLinks));

    engine::ald::Links links(size_t(lines.size()));
    const ObjectFolder objects(block.objectFolder);
    std::vector<MemberFile> files(size_t(lines.size()));
    std::set<int> volumes;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const Entry entry = parseEntry(linkerHeader, i + 1, lines.at(i));
        links[size_t(i)] = findMember(linkerHeader, i + 1, entry, objects, files[size_t(i)]);
        volumes.insert(entry.volume);
    }
    if (volumes.empty())
        throw Error(QStringLiteral("\"%1\" にリンクするファイルがありません").arg(linkerHeader));

    const bool setName = engine::ald::volumeOfName(nativePath(block.archive)) == 1;
    if (*volumes.rbegin() > 1 && !setName)
        throw header::lineError(baseHeaderPath, block.line + 3,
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
    MemberReader reader(linkerHeader, objects, links, files);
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
