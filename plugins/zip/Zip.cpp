// An archive plug-in for ZIP files. A member's position is its index in the
// archive's central directory; folders are not listed.
#include "SpiSupport.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <string>

namespace {

// The table GetPluginInfo reports as infono 2 (patterns) and 3 (description).
const std::vector<spi::Format> kFormats = {
    {"*.zip", "ZIP\x8f\x91\x8c\xc9"}, // "ZIP書庫" in code page 932
};

struct ZipCloser
{
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

Archive open(const char *path)
{
    int error = 0;
    // The libzip error code is dropped; a null Archive is what callers check and report as
    // SPI_READ_ERROR.
    return Archive(zip_open(path, ZIP_RDONLY, &error));
}

bool isUtf8(const std::string &text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4. Continuation bytes and 0xF8 upward give 0 and fail, so 0xE3 starts a
        // three-byte sequence.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        i += length;
    }
    return true;
}

// Names are handed on in code page 932. Archives made on Japanese Windows
// store them so already; others store UTF-8, which is converted.
std::string hostName(const std::string &raw)
{
    // Bytes that are not well-formed UTF-8 are taken to be code page 932 already; plain ASCII
    // passes the check and is converted.
    if (!isUtf8(raw))
        return raw;
    iconv_t convert = iconv_open("CP932", "UTF-8");
    if (convert == iconv_t(-1))
        return raw;
    // Room for two output bytes per input byte, plus a few.
    std::string out(raw.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(raw.data());
    size_t inLeft = raw.size(), outLeft = out.size();
    char *target = out.data();
    const size_t done = iconv(convert, &in, &inLeft, &target, &outLeft);
    iconv_close(convert);
    // When a character has no code page 932 form, the raw name is kept.
    if (done == size_t(-1))
        return raw;
    out.resize(out.size() - outLeft);
    return out;
}

void copyField(char *field, size_t size, const std::string &text)
{
    // Longer names are cut, and the last byte is set to zero so the field is terminated either
    // way.
    std::strncpy(field, text.c_str(), size - 1);
    field[size - 1] = '\0';
}

} // namespace

extern "C" {

int GetPluginInfo(int infono, char *buf, int buflen)
{
    // "00AM" is the version text reported for infono 0.
    return spi::pluginInfo(infono, buf, buflen, "00AM", "ZIP archive plug-in (libzip)", kFormats);
}

int IsSupported(const char *, intptr_t dw)
{
    const std::string head = spi::head(dw, 4);
    // These are the local file header signature and the end of central directory signature, which
    // is how an empty archive starts. head pads with zeros, so a file shorter than four bytes
    // never matches.
    return head == std::string("PK\x03\x04", 4) || head == std::string("PK\x05\x06", 4) ? 1 : 0;
}

int GetArchiveInfo(const char *buf, intptr_t len, unsigned int, void **lphInf)
{
    // Only archives on disk are handled; a nonzero len would mean buf holds the archive in memory.
    if (len != 0)
        return SPI_NOT_IMPLEMENTED;
    Archive archive = open(buf);
    if (!archive)
        return SPI_READ_ERROR;
    std::vector<SpiFileInfo> records;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // ZIP_FL_ENC_RAW returns the name bytes as stored, leaving the choice of encoding to
        // hostName.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 || !st.name)
            continue;
        const std::string name = hostName(st.name);
        // Names ending in "/" are folders and are skipped. Because positions remain central
        // directory indices, the numbers of the listed members can have gaps.
        if (name.empty() || name.back() == '/')
            continue;
        SpiFileInfo record{};
        // Each method other than stored is labelled "ZIPdefla"; the 8 bytes fill the field with no
        // terminating zero.
        std::memcpy(record.method, st.comp_method == ZIP_CM_STORE ? "ZIPstore" : "ZIPdefla", 8);
        record.position = uint32_t(i);
        record.compsize = uint32_t(st.comp_size);
        record.filesize = uint32_t(st.size);
        record.timestamp = int32_t(st.mtime);
        const size_t slash = name.rfind('/');
        // "a/b/c.txt" gives path "a/b/" and filename "c.txt"; a name without a slash has an empty
        // path.
        copyField(record.path, sizeof record.path, slash == std::string::npos ? "" : name.substr(0, slash + 1));
        copyField(record.filename, sizeof record.filename, slash == std::string::npos ? name : name.substr(slash + 1));
        record.crc = st.crc;
        records.push_back(record);
    }
    records.push_back(SpiFileInfo{}); // the closing record, first byte 0
    *lphInf = spi::handOver(records.data(), records.size() * sizeof(SpiFileInfo));
    // The record list is copied into a malloc'ed block for the host.
    return *lphInf ? SPI_SUCCESS : SPI_NO_MEMORY;
}

int GetFile(const char *src, intptr_t len, char *dest, unsigned int flag, SpiProgressCallback, intptr_t)
{
    // Only output to memory is handled, not output to a file.
    if (!(flag & SPI_OUTPUT_MEMORY))
        return SPI_NOT_IMPLEMENTED;
    Archive archive = open(src);
    if (!archive)
        return SPI_READ_ERROR;
    zip_stat_t st;
    // len is a member's position from GetArchiveInfo, that is, its central directory index.
    if (zip_stat_index(archive.get(), zip_uint64_t(len), 0, &st) != 0)
        return SPI_BROKEN_DATA;
    zip_file_t *member = zip_fopen_index(archive.get(), zip_uint64_t(len), 0);
    if (!member)
        return SPI_BROKEN_DATA;
    // At least one byte is allocated, so an empty member still yields a non-null block.
    auto *bytes = static_cast<char *>(std::malloc(std::max<zip_uint64_t>(st.size, 1)));
    const zip_int64_t got = bytes ? zip_fread(member, bytes, st.size) : -1;
    zip_fclose(member);
    // A short read is broken data; when the allocation itself failed, got is -1 and the answer is
    // no memory.
    if (got < 0 || zip_uint64_t(got) != st.size) {
        std::free(bytes);
        return bytes ? SPI_BROKEN_DATA : SPI_NO_MEMORY;
    }
    *reinterpret_cast<void **>(dest) = bytes;
    return SPI_SUCCESS;
}

} // extern "C"
