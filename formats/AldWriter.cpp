/*
 * Builds the bytes of one archive volume. layOut counts every part's sectors first, so the leading
 * pointer table, volumeSize and the 24-bit limit are known before writeVolume emits anything.
 * writeVolume then passes each part to put in file order. volumeFile gathers those parts into one
 * vector.
 */
#include "Ald.h"

namespace engine::ald {

namespace {

// The largest value a 3-byte pointer-table entry holds.
constexpr uint64_t kMaxSector = (uint64_t(1) << 24) - 1;

uint64_t sectorsFor(uint64_t bytes)
{
    return (bytes + kSectorSize - 1) / kSectorSize;
}

void padToSector(std::vector<uint8_t> &out)
{
    appendZeros(out, size_t((kSectorSize - out.size() % kSectorSize) % kSectorSize));
}

} // namespace

uint64_t recordHeaderSize(const std::string &name)
{
    // The fixed fields take 16 bytes, and the name with its NUL rounds up to 16. A 5-byte name
    // gives 16 + 16 = 32 and a 16-byte name gives 16 + 32 = 48, so at least one zero byte always
    // ends the name.
    return 16 + (name.size() + 1 + 15) / 16 * 16;
}

namespace {

// The sectors of one volume, counted before anything is written: the pointer
// table leads the file.
struct Layout
{
    std::vector<const MemberToWrite *> own;
    std::vector<uint64_t> pointers; // the last is where the footer begins
};

Layout layOut(const Links &links, int volume)
{
    Layout layout;
    for (const auto &link : links)
        if (link && link->volume == volume)
            layout.own.push_back(&*link);
    // The pointer table has one 3-byte entry for each own member plus two: the link table's sector
    // and the first member's sector. The link table has one 3-byte entry for every link, whichever
    // volume holds it.
    uint64_t sector = sectorsFor(3 * (layout.own.size() + 2));
    layout.pointers.push_back(sector);
    sector += sectorsFor(3 * uint64_t(links.size()));
    layout.pointers.push_back(sector);
    for (const MemberToWrite *m : layout.own) {
        sector += sectorsFor(recordHeaderSize(m->name) + m->data.size);
        layout.pointers.push_back(sector);
    }
    // The footer's sector is the highest one, and it is checked before writeVolume puts any byte.
    if (sector > kMaxSector)
        throw BeyondFormat("ALD volume past the 24-bit sector numbers");
    return layout;
}

const std::vector<uint8_t> &zeros()
{
    static const std::vector<uint8_t> sector(kSectorSize, 0);
    return sector;
}

// Zeros up to the next sector after `used` bytes of a sector-aligned part.
void putPadding(const Put &put, uint64_t used)
{
    put({zeros().data(), size_t((kSectorSize - used % kSectorSize) % kSectorSize)});
}

} // namespace

uint64_t volumeSize(const Links &links, int volume)
{
    return layOut(links, volume).pointers.back() * kSectorSize + kFooterSize;
}

void writeVolume(const Links &links, int volume, const Put &put, const PutData &putData)
{
    const Layout layout = layOut(links, volume);

    std::vector<uint8_t> out;
    for (uint64_t p : layout.pointers)
        appendLe(out, p, 3);
    padToSector(out);
    // Holds, for each volume number, how many of its members have been met so far. Each link
    // therefore names its member's 1-based place in that volume, in link order, which is the same
    // order layOut gives the own members.
    std::vector<int> positionInVolume(27, 0);
    for (const auto &link : links) {
        if (!link) {
            appendLe(out, 0, 3);
            continue;
        }
        appendLe(out, uint64_t(link->volume), 1);
        appendLe(out, uint64_t(++positionInVolume[size_t(link->volume)]), 2);
    }
    padToSector(out);
    put({out.data(), out.size()});

    for (const MemberToWrite *m : layout.own) {
        const uint64_t headerSize = recordHeaderSize(m->name);
        out.clear();
        appendLe(out, headerSize, 4);
        appendLe(out, m->data.size, 4);
        appendLe(out, fileTimeOf(m->modified), 8);
        append(out, {reinterpret_cast<const uint8_t *>(m->name.data()), m->name.size()});
        appendZeros(out, size_t(headerSize - 16 - m->name.size()));
        put({out.data(), out.size()});
        // putData sends the member's data through put itself, so a caller can stream the data
        // instead of holding it.
        putData(*m, put);
        putPadding(put, headerSize + m->data.size);
    }

    out.clear();
    appendLe(out, kSignature, 4);
    // The footer is 16 bytes: the signature, the value 0x10, the volume byte, the 3-byte count of
    // own members and four zero bytes.
    appendLe(out, 0x10, 4);
    appendLe(out, uint64_t(volume), 1);
    appendLe(out, layout.own.size(), 3);
    appendLe(out, 0, 4);
    put({out.data(), out.size()});
}

std::vector<uint8_t> volumeFile(const Links &links, int volume)
{
    std::vector<uint8_t> out;
    // The size is reserved up front so the appends never reallocate.
    out.reserve(size_t(volumeSize(links, volume)));
    writeVolume(
        links, volume, [&out](ByteView bytes) { append(out, bytes); },
        [](const MemberToWrite &m, const Put &put) { put(m.data); });
    return out;
}

} // namespace engine::ald
