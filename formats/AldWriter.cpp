#include "Ald.h"

namespace engine::ald {

namespace {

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
    return 16 + (name.size() + 1 + 15) / 16 * 16;
}

std::vector<uint8_t> volumeFile(const Links &links, int volume)
{
    std::vector<const MemberToWrite *> own;
    for (const auto &link : links)
        if (link && link->volume == volume)
            own.push_back(&*link);
    const uint64_t n = own.size();

    // Sector numbers first: the pointer table leads the file, and the size
    // is known before anything is allocated.
    std::vector<uint64_t> pointers;
    uint64_t sector = sectorsFor(3 * (n + 2));
    pointers.push_back(sector);
    sector += sectorsFor(3 * uint64_t(links.size()));
    pointers.push_back(sector);
    for (const MemberToWrite *m : own) {
        sector += sectorsFor(recordHeaderSize(m->name) + m->data.size);
        pointers.push_back(sector);
    }
    if (sector > kMaxSector)
        throw BeyondFormat("ALD volume past the 24-bit sector numbers");

    std::vector<uint8_t> out;
    out.reserve(size_t(sector * kSectorSize + kFooterSize));
    for (uint64_t p : pointers)
        appendLe(out, p, 3);
    padToSector(out);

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

    for (const MemberToWrite *m : own) {
        const uint64_t headerSize = recordHeaderSize(m->name);
        appendLe(out, headerSize, 4);
        appendLe(out, m->data.size, 4);
        appendLe(out, fileTimeOf(m->modified), 8);
        append(out, {reinterpret_cast<const uint8_t *>(m->name.data()), m->name.size()});
        appendZeros(out, size_t(headerSize - 16 - m->name.size()));
        append(out, m->data);
        padToSector(out);
    }

    appendLe(out, kSignature, 4);
    appendLe(out, 0x10, 4);
    appendLe(out, uint64_t(volume), 1);
    appendLe(out, n, 3);
    appendLe(out, 0, 4);
    return out;
}

} // namespace engine::ald
