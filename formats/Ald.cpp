/*
 * Reads ALD archives through the Source interface, which gives bounded random access to one volume
 * file held in memory or read from disk. readVolume parses a volume's footer, pointer table, link
 * table and member records; locateSet does this for the given volume and then for its sibling
 * volume files found by letter, merging members into a map keyed by link number. listSet and
 * readMember each rebuild that map from the files on every call, so nothing is cached between
 * them. Helpers derive volume numbers from file names and convert time stamps.
 */
#include "Ald.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::ald {

namespace {

// Accepted as the reference tools accept it, though nobody knows who wrote it.
constexpr uint32_t kOtherSignature = 0x00012020;
// Upper bound on the name bytes searched after the 16 fixed bytes of a member record; a name with
// no NUL within this range is rejected.
constexpr uint64_t kMaxName = 65536;

// The bounds test is written as count > size - offset so that a huge offset + count cannot wrap
// around and pass; every failure ends in broken rather than a short vector.
std::vector<uint8_t> readRange(const Source &source, uint64_t offset, uint64_t count)
{
    if (offset > source.size() || count > source.size() - offset)
        broken("ALD range past the end");
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    if (!source.read(offset, bytes.data(), bytes.size()))
        broken("ALD file cannot be read");
    return bytes;
}

// Reads count bytes at offset and hands them to ByteView::le, so the same range rules as readRange
// apply.
uint64_t readLe(const Source &source, uint64_t offset, int count)
{
    const std::vector<uint8_t> bytes = readRange(source, offset, uint64_t(count));
    return ByteView{bytes.data(), bytes.size()}.le(0, count);
}

// volume is footer byte 8, and count (bytes 9–10) is how many link records belong to that volume;
// readVolume checks the two against each other.
struct Footer
{
    int volume;
    unsigned count;
};

// hasFooter has already checked the size and signature, so the 16 bytes read here lie wholly
// inside the file.
Footer readFooter(const Source &source)
{
    if (!hasFooter(source))
        broken("not an ALD file");
    const std::vector<uint8_t> f = readRange(source, source.size() - kFooterSize, kFooterSize);
    const ByteView footer{f.data(), f.size()};
    // Bytes 4–7 (0x10 as written) are not read by anybody.
    return {footer.u8(8), footer.u16(9)};
}

// Pointer i of the table, as a byte offset; the sector it names must lie
// wholly inside the file.
uint64_t pointer(const Source &source, uint64_t index)
{
    // Entry index sits at byte 3 * index; for example, a stored 5 gives offset 1280, which needs a
    // file of at least 1536 bytes.
    const uint64_t offset = uint64_t(readLe(source, 3 * index, 3)) * kSectorSize;
    if (offset + kSectorSize > source.size())
        broken("ALD pointer past the end");
    return offset;
}

// Example: "dir/GameA.ald" gives index 8 ('A'); ".ald" gives npos, since its dot is the name's
// first character; in "a.b/c" the dot lies in the folder, so the name's last character is used.
std::string::size_type letterBeforeExtension(const std::string &path)
{
    const auto slash = path.rfind('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.rfind('.');
    const auto end = dot != std::string::npos && dot >= nameStart ? dot : path.size();
    return end > nameStart ? end - 1 : std::string::npos;
}

} // namespace

bool MemorySource::read(uint64_t offset, void *into, size_t count) const
{
    if (!m_bytes.has(offset, count))
        return false;
    std::copy_n(m_bytes.data + offset, count, static_cast<uint8_t *>(into));
    return true;
}

// Offsets handed to read count from start, and size() excludes the bytes before it; only regular
// files at least start bytes long are accepted, and the descriptor is closed before throwing.
FileSource::FileSource(const std::string &path, uint64_t start) : m_start(start)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < start) {
        if (m_fd >= 0)
            ::close(m_fd);
        broken("ALD file cannot be opened");
    }
    m_size = uint64_t(st.st_size) - start;
}

// m_owned false keeps the destructor from closing the host's descriptor; m_start stays 0.
FileSource::FileSource(int borrowedFd) : m_fd(borrowedFd), m_owned(false)
{
    struct stat st{};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        broken("ALD file cannot be read");
    m_size = uint64_t(st.st_size);
}

FileSource::~FileSource()
{
    if (m_owned && m_fd >= 0)
        ::close(m_fd);
}

// Reads over 16 KiB skip the cache. Smaller ones outside the cached block refill it starting at
// the requested offset, up to 64 KiB or the end of the file: a 300-byte read at 1000 loads [1000,
// 66536), and a following read at 1300 is a plain copy. A failed refill clears the block so that
// it is never served.
bool FileSource::read(uint64_t offset, void *into, size_t count) const
{
    constexpr size_t kBlock = 64 * 1024;
    if (offset > m_size || count > m_size - offset)
        return false;
    if (count > kBlock / 4)
        return readDirect(offset, into, count);
    if (offset < m_blockOffset || offset + count > m_blockOffset + m_block.size()) {
        m_block.resize(size_t(std::min<uint64_t>(kBlock, m_size - offset)));
        m_blockOffset = offset;
        if (!readDirect(offset, m_block.data(), m_block.size())) {
            m_block.clear();
            return false;
        }
    }
    std::copy_n(m_block.data() + (offset - m_blockOffset), count, static_cast<uint8_t *>(into));
    return true;
}

// pread may return fewer bytes than asked, so the loop continues until count is done; EINTR is
// retried, while an error or a 0 return at end of file gives false.
bool FileSource::readDirect(uint64_t offset, void *into, size_t count) const
{
    auto *at = static_cast<uint8_t *>(into);
    while (count > 0) {
        const ssize_t got = ::pread(m_fd, at, count, off_t(m_start + offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        offset += uint64_t(got);
        count -= size_t(got);
    }
    return true;
}

// Example: "GAMEB.ALD" gives 2; "GAME1.ALD" gives 0.
int volumeOfName(const std::string &path)
{
    const auto at = letterBeforeExtension(path);
    if (at == std::string::npos)
        return 0;
    const char c = path[at];
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 1;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 1;
    return 0;
}

// Example: ("x/gameb.ald", 3) gives "x/gamec.ald"; when the character there is not a lower-case
// letter, an upper-case letter is written.
std::string volumeName(const std::string &path, int id)
{
    std::string name = path;
    const auto at = letterBeforeExtension(path);
    if (at == std::string::npos || id < 1 || id > 26)
        return {};
    const bool lower = path[at] >= 'a' && path[at] <= 'z';
    name[at] = char((lower ? 'a' : 'A') + id - 1);
    return name;
}

// The size must be a whole number of sectors plus the footer, with at least one sector: 4112 = 16
// * 256 + 16 passes, while 4096 fails. Either signature is accepted.
bool hasFooter(const Source &source)
{
    const uint64_t size = source.size();
    if (size < kSectorSize + kFooterSize || size % kSectorSize != kFooterSize)
        return false;
    uint8_t signature[4];
    if (!source.read(size - kFooterSize, signature, 4))
        return false;
    const uint32_t value = ByteView{signature, 4}.u32(0);
    return value == kSignature || value == kOtherSignature;
}

// The first entry names the sector where the link table starts, which equals the number of sectors
// the pointer table fills; for example, 2 means a 512-byte table.
bool hasPointerTable(ByteView head)
{
    if (!head.has(0, 6))
        return false;
    const uint64_t tableSectors = head.u24(0);
    if (tableSectors == 0)
        return false;
    // Rising sector numbers, then zeros to the end of the table's sectors
    // (as far as the head shows).
    const uint64_t tableEnd = std::min<uint64_t>(tableSectors * kSectorSize, head.size - head.size % 3);
    uint64_t count = 0, last = 0;
    for (uint64_t at = 0; at + 3 <= tableEnd; at += 3) {
        const uint32_t v = head.u24(at);
        if (v == 0)
            break;
        if (v <= last)
            return false;
        last = v;
        ++count;
    }
    if (count < 2)
        return false;
    for (uint64_t at = 3 * count; at < tableEnd; ++at)
        if (head.data[at] != 0)
            return false;
    // When the head holds the whole table, the non-zero entries must need exactly tableSectors
    // sectors: 100 entries are 300 bytes, which needs 2 sectors, matching a first entry of 2.
    return tableSectors * kSectorSize > tableEnd || (3 * count + kSectorSize - 1) / kSectorSize == tableSectors;
}

// Pointer 0 locates the link table and pointer 1 the sector after it. Each 3-byte link record
// holds an owning volume byte and a 16-bit pointer index; the record's position gives the link
// number, i + 1.
Volume readVolume(const Source &source, int nameVolume)
{
    const Footer footer = readFooter(source);
    const uint64_t linkStart = pointer(source, 0);
    const uint64_t linkEnd = pointer(source, 1);
    if (linkStart == 0 || linkEnd <= linkStart)
        broken("ALD link table out of place");
    // Whole records only; a partial one at the end is fill.
    const std::vector<uint8_t> links = readRange(source, linkStart, (linkEnd - linkStart) / 3 * 3);
    const ByteView table{links.data(), links.size()};
    const size_t records = links.size() / 3;
    const auto countOf = [&](int volume) {
        size_t n = 0;
        for (size_t i = 0; i < records; ++i)
            n += table.u8(3 * i) == volume ? 1 : 0;
        return n;
    };

    Volume volume;
    volume.id = footer.volume;
    // Archives from other tools may carry a wrong volume byte: the file's
    // name then tells which records are its own.
    if (volume.id == 0 || countOf(volume.id) != footer.count) {
        volume.id = nameVolume;
        if (volume.id == 0 || countOf(volume.id) != footer.count)
            broken("ALD footer does not match the link table");
    }
    // The pointer table ends where the link table begins.
    const std::vector<uint8_t> pointers = readRange(source, 0, linkStart);
    const ByteView pointerTable{pointers.data(), pointers.size()};
    for (size_t i = 0; i < records; ++i) {
        const int owner = table.u8(3 * i);
        if (owner != 0)
            volume.usedVolumes |= 1ull << (owner & 63);
        if (owner != volume.id)
            continue;
        const uint64_t index = table.u16(3 * i + 1);
        // Index 0 would name the link table itself.
        if (index < 1 || !pointerTable.has(3 * index, 3))
            broken("ALD pointer index outside the table");
        const uint64_t start = uint64_t(pointerTable.u24(3 * index)) * kSectorSize;
        if (start + kSectorSize > source.size())
            broken("ALD pointer past the end");
        // One read for the fixed fields and a name of usual length.
        std::vector<uint8_t> head = readRange(source, start, std::min<uint64_t>(kSectorSize, source.size() - start));
        const ByteView record{head.data(), head.size()};
        // A record starts with a 32-bit header size, a 32-bit data size and a 64-bit time stamp;
        // the name runs from byte 16 to its NUL, so a header size of at least 17 leaves room for
        // at least the NUL. Both sizes are 32-bit, so the sum cannot wrap.
        const uint64_t headerSize = record.u32(0), dataSize = record.u32(4), fileTime = record.u64(8);
        if (headerSize < 17 || start + headerSize + dataSize > source.size())
            broken("ALD member record out of range");
        const uint64_t nameEnd = std::min(headerSize, 16 + kMaxName);
        // The first read is at most one sector; a longer header means the name may continue past
        // it, so the record is read again up to nameEnd.
        if (nameEnd > head.size())
            head = readRange(source, start, nameEnd);
        const auto nameBegin = head.begin() + 16;
        const auto nul = std::find(nameBegin, head.begin() + std::ptrdiff_t(nameEnd), 0);
        if (nul == head.begin() + std::ptrdiff_t(nameEnd))
            broken("ALD member name without end");
        Member m;
        m.link = uint32_t(i + 1);
        m.fileTime = fileTime;
        m.name.assign(nameBegin, nul);
        m.dataOffset = start + headerSize;
        m.dataSize = uint32_t(dataSize);
        volume.members.push_back(std::move(m));
    }
    return volume;
}

namespace {
// Time stamps count 100 ns ticks since 1601-01-01 UTC.
constexpr uint64_t kUnixEpoch = 116444736000000000ull;
constexpr uint64_t kTicksPerSecond = 10000000;
} // namespace

// Times before 1970 round toward negative infinity: one tick before the epoch gives -1, not 0.
int64_t unixSeconds(uint64_t fileTime)
{
    return fileTime >= kUnixEpoch ? int64_t((fileTime - kUnixEpoch) / kTicksPerSecond)
                                  : -int64_t((kUnixEpoch - fileTime + kTicksPerSecond - 1) / kTicksPerSecond);
}

uint64_t fileTimeOf(int64_t unixSeconds)
{
    // Unsigned arithmetic wraps, so times before 1970 come out right too.
    return uint64_t(unixSeconds) * kTicksPerSecond + kUnixEpoch;
}

namespace {

// The exact path is tried first; otherwise the folder is scanned for a name equal under ASCII case
// folding, and the first match in readdir order wins. Empty when there is none or the folder
// cannot be opened; the folder prefix is kept only when path had one.
std::string existingIgnoringCase(const std::string &path)
{
    if (::access(path.c_str(), F_OK) == 0)
        return path;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto lower = [](std::string s) {
        for (char &c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return s;
    };
    std::string found;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (lower(entry->d_name) == lower(name)) {
                found = (slash == std::string::npos ? "" : folder) + entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

struct Located
{
    size_t file; // index into SetFiles::paths
    Member member;
};

// paths[0] is always the volume locateSet was given; later entries are siblings opened
// successfully.
struct SetFiles
{
    std::vector<std::pair<std::string, uint64_t>> paths; // path, start
    std::map<uint32_t, Located> members;                  // by link number
};

// Every member of the set, by link number, with the file that holds it.
SetFiles locateSet(const std::string &path, uint64_t start)
{
    // A nonzero start means the volume sits inside a larger file, so its name says nothing about
    // its volume number and siblings are not searched for.
    SetFiles set;
    const FileSource opened(path, start);
    const int nameVolume = start == 0 ? volumeOfName(path) : 0;
    Volume first = readVolume(opened, nameVolume);
    set.paths.emplace_back(path, start);
    const auto take = [&](Volume &volume) {
        for (Member &m : volume.members) {
            const uint32_t link = m.link;
            // Members arrive in rising link order, so the end hint is cheap. For a link number
            // already present, emplace inserts nothing, so a member from an earlier volume file
            // wins, starting with the given one.
            set.members.emplace_hint(set.members.end(), link, Located{set.paths.size() - 1, std::move(m)});
        }
    };
    take(first);
    // The other volumes lie beside it only when its own name follows the
    // naming of sets (its letter is its volume).
    if (nameVolume == 0 || nameVolume != first.id)
        return set;
    // Only volumes that the first volume's link table names are looked for.
    for (int id = 1; id <= 26; ++id) {
        if (id == first.id || !(first.usedVolumes & (1ull << id)))
            continue;
        const std::string sibling = existingIgnoringCase(volumeName(path, id));
        if (sibling.empty())
            continue;
        try {
            const FileSource source(sibling);
            Volume other = readVolume(source, id);
            // readVolume can return the footer's own volume number when its count matches, so a
            // file whose footer claims a different volume is skipped.
            if (other.id != id)
                continue;
            set.paths.emplace_back(sibling, 0);
            take(other);
        } catch (const BrokenData &) {
            // A damaged volume costs its own members only.
        }
    }
    return set;
}

} // namespace

// Map order makes the list rise by link number.
std::vector<Member> listSet(const std::string &path, uint64_t start)
{
    SetFiles set = locateSet(path, start);
    std::vector<Member> list;
    list.reserve(set.members.size());
    for (auto &[link, located] : set.members)
        list.push_back(std::move(located.member));
    return list;
}

// Each call locates the whole set again, then reopens the file holding the member and reads
// exactly its data bytes.
std::vector<uint8_t> readMember(const std::string &path, uint64_t start, uint32_t link)
{
    const SetFiles set = locateSet(path, start);
    const auto found = set.members.find(link);
    if (found == set.members.end())
        broken("no such ALD member");
    const Located &l = found->second;
    const auto &[file, fileStart] = set.paths[l.file];
    return readRange(FileSource(file, fileStart), l.member.dataOffset, l.member.dataSize);
}

} // namespace engine::ald
