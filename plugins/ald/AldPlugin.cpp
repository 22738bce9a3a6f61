// The archive plug-in for the engine's ALD archives. A member's position is
// its link number, which also shows in the record's path field, so a host
// that lists the set can name each member by the number the game uses.
#include "Ald.h"
#include "EntryPoints.h"
#include "SpiSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

using namespace engine;

namespace {

const char kAbout[] =
    // "System3.x の ALD アーカイブを開くプラグイン" in code page 932
    "System3.x \x82\xcc ALD \x83\x41\x81\x5b\x83\x4a\x83\x43\x83\x75\x82\xf0\x8a\x4a\x82\xad"
    "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93";
const std::vector<::spi::Format> kFormats = {
    // "ALDアーカイブ (System3.x)"
    {"*.ald", "ALD\x83\x41\x81\x5b\x83\x4a\x83\x43\x83\x75 (System3.x)"},
};

bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Copies a code page 932 name into a field, cut before a character that
// would not fit whole.
void copyName(char *field, size_t fieldSize, const std::string &name)
{
    size_t at = 0;
    while (at < name.size()) {
        const size_t width = isLeadByte(static_cast<unsigned char>(name[at])) ? 2 : 1;
        if (at + width > fieldSize - 1 || at + width > name.size())
            break;
        at += width;
    }
    std::memcpy(field, name.data(), at);
    field[at] = 0;
}

// A member's name without the folders written in front of it, as the ZIP
// plug-in reports its members: a host that makes files of these names never
// climbs out of its folder by them. A double-byte character whose second byte
// is that of "\\" is no separator.
std::string lastPart(const std::string &name)
{
    size_t start = 0;
    for (size_t at = 0; at < name.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(name[at]);
        if (isLeadByte(c))
            ++at;
        else if (c == '/' || c == '\\')
            start = at + 1;
    }
    return name.substr(std::min(start, name.size()));
}

void fillRecord(SpiFileInfo &info, const ald::Member &m)
{
    std::memcpy(info.method, "ALD", 3);
    info.position = m.link;
    info.compsize = m.dataSize;
    info.filesize = m.dataSize;
    const int64_t seconds = ald::unixSeconds(m.fileTime);
    info.timestamp = int32_t(seconds < 0 ? 0 : seconds > INT32_MAX ? INT32_MAX : seconds);
    std::snprintf(info.path, sizeof info.path, "%u", m.link);
    copyName(info.filename, sizeof info.filename, lastPart(m.name));
}

// File names on this system are UTF-8; a name that does not convert keeps
// its bytes.
std::string localName(const std::string &cp932)
{
    iconv_t convert = iconv_open("UTF-8", "CP932");
    if (convert == iconv_t(-1))
        return cp932;
    std::string out(cp932.size() * 3 + 1, '\0');
    char *in = const_cast<char *>(cp932.data());
    char *to = out.data();
    size_t inLeft = cp932.size(), outLeft = out.size();
    const bool done = iconv(convert, &in, &inLeft, &to, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(convert);
    if (!done)
        return cp932;
    out.resize(out.size() - outLeft);
    return out;
}

// Writes a member into a folder under its own name; a name that would
// leave the folder is refused.
int writeInto(const char *folder, const std::string &cp932Name, const std::vector<uint8_t> &bytes)
{
    const std::string name = localName(cp932Name);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return SPI_BROKEN_DATA;
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return SPI_READ_ERROR;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool closed = ::close(fd) == 0;
    return done == bytes.size() && closed ? SPI_SUCCESS : SPI_READ_ERROR;
}

} // namespace

extern "C" {

int GetPluginInfo(int infono, char *buf, int buflen)
{
    return ::spi::pluginInfo(infono, buf, buflen, "00AM", kAbout, kFormats);
}

int IsSupported(const char *, intptr_t dw)
{
    // Only a descriptor shows the footer, the part that settles it; the
    // first bytes alone are no proof.
    if (dw >= SPI_FD_LIMIT || dw < 0)
        return 0;
    return entry::guarded([&] {
        const std::string head = ::spi::head(dw);
        if (!ald::hasPointerTable({reinterpret_cast<const uint8_t *>(head.data()), head.size()}))
            return 0;
        return ald::hasFooter(ald::FileSource(int(dw))) ? 1 : 0;
    });
}

int GetArchiveInfo(const char *buf, intptr_t len, unsigned int, void **lphInf)
{
    if (!buf || !lphInf || len < 0)
        return SPI_READ_ERROR;
    return entry::guarded([&] {
        const std::vector<ald::Member> members = ald::listSet(buf, uint64_t(len));
        // Zeroed, so the record after the last one ends the list.
        auto *records = static_cast<SpiFileInfo *>(std::calloc(members.size() + 1, sizeof(SpiFileInfo)));
        if (!records)
            return int(SPI_NO_MEMORY);
        for (size_t i = 0; i < members.size(); ++i)
            fillRecord(records[i], members[i]);
        *lphInf = records;
        return int(SPI_SUCCESS);
    });
}

int GetFile(const char *src, intptr_t len, char *dest, unsigned int flag, SpiProgressCallback, intptr_t)
{
    if (!src || !dest || len <= 0 || len > UINT32_MAX)
        return SPI_READ_ERROR;
    return entry::guarded([&] {
        const uint32_t link = uint32_t(len);
        const std::vector<uint8_t> bytes = ald::readMember(src, 0, link);
        if (flag & SPI_OUTPUT_MEMORY) {
            *reinterpret_cast<void **>(dest) = entry::handOver(bytes.data(), bytes.size());
            return int(SPI_SUCCESS);
        }
        for (const ald::Member &m : ald::listSet(src, 0))
            if (m.link == link)
                return writeInto(dest, lastPart(m.name), bytes);
        return int(SPI_BROKEN_DATA);
    });
}

} // extern "C"
