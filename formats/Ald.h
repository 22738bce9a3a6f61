#pragma once

#include "Bytes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// ALD archives: link numbers mapped to members, split over volume files
// (…A.ALD, …B.ALD, …) that each carry the whole link table and the data of
// their own members. A volume is laid out in 256-byte sectors, numbered in
// 3 bytes: a pointer table, the link table, member records (fixed fields, a
// name, the data), then a 16-byte footer after the last sector.
namespace engine::ald {

inline constexpr uint64_t kSectorSize = 256;
inline constexpr uint64_t kFooterSize = 16;
// "NL", 1, 0: the first four bytes of the footer.
inline constexpr uint32_t kSignature = 0x00014C4E;

// Random access to one volume file; reads outside it fail.
class Source
{
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // False when the range is not wholly inside.
    virtual bool read(uint64_t offset, void *into, size_t count) const = 0;
};

class MemorySource : public Source
{
public:
    explicit MemorySource(ByteView bytes) : m_bytes(bytes) {}
    uint64_t size() const override { return m_bytes.size; }
    bool read(uint64_t offset, void *into, size_t count) const override;

private:
    ByteView m_bytes;
};

// A file from `start` to its end, read with pread so that nothing is mapped.
// Small reads are served from a block read ahead, since a listing walks the
// member records front to back in steps of a few hundred bytes.
class FileSource : public Source
{
public:
    // Throws BrokenData when the file cannot be opened.
    FileSource(const std::string &path, uint64_t start = 0);
    // The host's open descriptor, borrowed: read, never moved or closed.
    explicit FileSource(int borrowedFd);
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, void *into, size_t count) const override;

private:
    bool readDirect(uint64_t offset, void *into, size_t count) const;

    int m_fd = -1;
    bool m_owned = true;
    uint64_t m_start = 0;
    uint64_t m_size = 0;
    mutable std::vector<uint8_t> m_block;
    mutable uint64_t m_blockOffset = 0;
};

struct Member
{
    uint32_t link = 0;
    uint64_t fileTime = 0; // 100 ns ticks since 1601
    std::string name;      // code page 932 bytes as stored
    uint64_t dataOffset = 0;
    uint32_t dataSize = 0;
};

struct Volume
{
    int id = 0;
    std::vector<Member> members; // in link order
    uint64_t usedVolumes = 0;    // bit v: the link table names volume v (mod 64)
};

// The volume number a file name gives by the letter before its extension
// (a/A = 1 … z/Z = 26), 0 when that character is no letter. The extension
// runs from the name's last dot, even when that dot begins the name (".ald"
// has no letter before it).
int volumeOfName(const std::string &path);
// The file name of volume `id` of the set whose volume file is `path`: its
// letter before the extension replaced, keeping its case; empty when the
// name has no character there or id is not 1 … 26.
std::string volumeName(const std::string &path, int id);

// Reads the footer, link table and member records of one volume file.
// nameVolume is volumeOfName of the file (0 when unknown), the fallback for
// footers whose volume byte is wrong. Throws BrokenData.
Volume readVolume(const Source &source, int nameVolume);

// The first bytes of a file look like the start of an ALD volume: a table
// of rising sector numbers filling its own sectors.
bool hasPointerTable(ByteView head);
// The whole file is an ALD volume: its size and footer say so.
bool hasFooter(const Source &source);

// Unix seconds of a member's time stamp (rounded down), and the time stamp
// of Unix seconds.
int64_t unixSeconds(uint64_t fileTime);
uint64_t fileTimeOf(int64_t unixSeconds);

// The members of the set the volume at `path` belongs to, merged by link
// number. Volumes that are missing or unreadable are left out; only a broken
// `path` itself throws BrokenData.
std::vector<Member> listSet(const std::string &path, uint64_t start = 0);
// Reads one member's bytes from the volume that holds it.
std::vector<uint8_t> readMember(const std::string &path, uint64_t start, uint32_t link);

// A member as the writer takes it. Its data is borrowed, not copied: an
// archive may hold hundreds of MiB. A writer that streams the volume may
// give only the size (data.data null) and put the bytes when asked.
struct MemberToWrite
{
    int volume = 1;        // 1 … 26
    std::string name;      // code page 932, no folder part
    int64_t modified = 0;  // Unix seconds
    ByteView data;
};

// Index k holds link number k + 1; an empty entry keeps its number free.
using Links = std::vector<std::optional<MemberToWrite>>;

// The file of one volume, in the layout every reader of the engine's
// archives follows. Members of other volumes appear only in its link table.
// Throws BeyondFormat when the volume outgrows the 24-bit sector numbers.
std::vector<uint8_t> volumeFile(const Links &links, int volume);

// The same volume written front to back through put, laid out from the
// members' sizes alone: putData puts each member's data.size bytes when its
// turn comes, so that no more than one member need be in memory. Throws
// BeyondFormat before anything is put; what put and putData throw passes.
using Put = std::function<void(ByteView bytes)>;
using PutData = std::function<void(const MemberToWrite &member, const Put &put)>;
void writeVolume(const Links &links, int volume, const Put &put, const PutData &putData);
// Its size in bytes. Throws BeyondFormat.
uint64_t volumeSize(const Links &links, int volume);

// Bytes before a member's data: its fixed fields and the name with its NUL,
// padded to 16.
uint64_t recordHeaderSize(const std::string &name);

} // namespace engine::ald
