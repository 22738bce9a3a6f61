/*
 * Encodes, sends and receives the messages between the program and its plug-in helper. send()
 * packs two counts, the integers, one header per block and the inline block bytes into one packet;
 * larger blocks go into sealed memfds whose descriptors travel as SCM_RIGHTS. receive() checks
 * every count and size against the packet and the passed descriptors before it builds Blocks that
 * own them. While large blocks are written, notes (bare packets of two zero counts) are sent, and
 * receiveAnswer() waits through them.
 */
#include "PluginProtocol.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pluginprotocol {

namespace {

// Blocks up to this size ride in the packet; larger ones go through a memfd.
constexpr size_t kInlineLimit = 16 * 1024;
constexpr size_t kMaxBlocks = 4;
constexpr size_t kMaxInts = 16;
// The largest packet a receiver must hold: 16 + 16 × 8 + 4 × (16 + 16384) = 65744 bytes; anything
// longer arrives truncated and is refused.
constexpr size_t kPacketLimit = 16 + kMaxInts * 8 + kMaxBlocks * (16 + kInlineLimit);

struct BlockHeader
{
    uint64_t size;
    uint64_t inPacket;
};

void appendRaw(QByteArray &packet, const void *data, size_t size)
{
    packet.append(static_cast<const char *>(data), qsizetype(size));
}

// The seals sealedSize() requires; sealedMemfd() adds F_SEAL_SEAL so that the set can no longer
// change.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
// A note goes out after every piece of this size written into a memfd.
constexpr size_t kNotePiece = 64 * 1024 * 1024;
// A note is a message of no integers and no blocks: no answer is that.
constexpr uint64_t kNote[2] = {0, 0};

bool isNote(const char *packet, size_t size)
{
    return size == sizeof kNote && std::memcmp(packet, kNote, sizeof kNote) == 0;
}

bool sendNote(int socket)
{
    ssize_t sent;
    do {
        sent = ::send(socket, kNote, sizeof kNote, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == ssize_t(sizeof kNote);
}

bool writeAll(int fd, const char *p, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// A sealed memfd holding the bytes, with a note on the socket after every
// piece; -1 when it cannot be made.
int sealedMemfd(int socket, const void *data, size_t size)
{
    const int fd = ::memfd_create("pixa-block", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    const char *p = static_cast<const char *>(data);
    bool ok = true;
    for (size_t done = 0; ok && done < size; done += kNotePiece) {
        const size_t piece = std::min(kNotePiece, size - done);
        // Pieces of 64 MiB with a note after each but the last: 150 MiB goes out as 64, 64 and 22
        // MiB with two notes, so the receiver's limit covers one piece.
        ok = writeAll(fd, p + done, piece) && (done + piece == size || sendNote(socket));
    }
    // Sealing comes after writing, since F_SEAL_WRITE forbids writes; on failure the memfd is
    // closed and -1 returned.
    if (!ok || ::fcntl(fd, F_ADD_SEALS, kSeals | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool sealedSize(int fd, size_t size)
{
    struct stat info;
    const int seals = ::fcntl(fd, F_GET_SEALS);
    // Both checks come before mapping: without the seals the sender could shrink the file under
    // the mapping, and a file shorter than announced would fault when read.
    return seals >= 0 && (seals & kSeals) == kSeals && ::fstat(fd, &info) == 0 && info.st_size >= 0
           && uint64_t(info.st_size) >= size;
}

Block::Block(QByteArray bytes) : m_bytes(std::move(bytes)) {}

Block::Block(int fd, size_t size) : m_fd(fd), m_size(size) {}

const char *Block::data() const
{
    if (m_fd < 0)
        return m_bytes.constData();
    // Mapped once, on first use; a zero-size block is never mapped and yields null.
    if (!m_map && m_size > 0) {
        void *map = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, m_fd, 0);
        if (map == MAP_FAILED)
            throw std::bad_alloc();
        m_map = map;
    }
    return static_cast<const char *>(m_map);
}

void Block::release()
{
    if (m_map)
        ::munmap(m_map, m_size);
    if (m_fd >= 0)
        ::close(m_fd);
    m_map = nullptr;
    m_fd = -1;
    m_size = 0;
}

Block::~Block()
{
    release();
}

Block::Block(Block &&other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_fd(other.m_fd), m_size(other.m_size), m_map(other.m_map)
{
    // The source gives up descriptor and mapping so that its destructor does not close or unmap
    // them.
    other.m_fd = -1;
    other.m_map = nullptr;
    other.m_size = 0;
}

Block &Block::operator=(Block &&other) noexcept
{
    if (this != &other) {
        release();
        m_bytes = std::move(other.m_bytes);
        m_fd = other.m_fd;
        m_size = other.m_size;
        m_map = other.m_map;
        other.m_fd = -1;
        other.m_map = nullptr;
        other.m_size = 0;
    }
    return *this;
}

const Block &Incoming::blockAt(size_t i) const
{
    // An index past the end yields one shared empty block, so a missing block reads as zero bytes.
    static const Block empty;
    return i < blocks.size() ? blocks[i] : empty;
}

QByteArray packFormatAnswers(const QList<FormatAnswer> &answers)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(answers.size());
    for (const FormatAnswer &a : answers)
        out << qint32(a.patternsResult) << a.patterns << qint32(a.descriptionResult) << a.description;
    return bytes;
}

QList<FormatAnswer> unpackFormatAnswers(const QByteArray &bytes)
{
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    QList<FormatAnswer> answers;
    // Stops at the first stream error, and an entry read only in part is not appended, so a bad
    // count yields only the entries actually present.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        FormatAnswer a;
        qint32 patternsResult = 0, descriptionResult = 0;
        in >> patternsResult >> a.patterns >> descriptionResult >> a.description;
        a.patternsResult = patternsResult;
        a.descriptionResult = descriptionResult;
        if (in.status() == QDataStream::Ok)
            answers.append(a);
    }
    return answers;
}

bool send(int socket, const Outgoing &message)
{
    QByteArray packet;
    const uint64_t counts[2] = {message.ints.size(), message.blocks.size()};
    appendRaw(packet, counts, sizeof counts);
    appendRaw(packet, message.ints.data(), message.ints.size() * sizeof(int64_t));
    std::vector<int> fds;
    QByteArray inlineData;
    bool ok = true;
    for (const auto &[data, size] : message.blocks) {
        const bool inPacket = size <= kInlineLimit;
        const BlockHeader header{size, inPacket ? 1u : 0u};
        appendRaw(packet, &header, sizeof header);
        if (inPacket) {
            appendRaw(inlineData, data, size);
        } else {
            const int fd = sealedMemfd(socket, data, size);
            // A failed memfd still takes its place in fds, and ok stays false so nothing is sent.
            ok = ok && fd >= 0;
            fds.push_back(fd);
        }
    }
    packet.append(inlineData);

    iovec io{packet.data(), size_t(packet.size())};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxBlocks)] = {};
    // The kernel copies the descriptors into the message, so the local copies are closed below
    // whether or not sending worked.
    if (ok && !fds.empty()) {
        header.msg_control = control;
        header.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
        cmsghdr *c = CMSG_FIRSTHDR(&header);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
    }
    ssize_t sent = -1;
    if (ok) {
        do {
            sent = ::sendmsg(socket, &header, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
    }
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
    return sent == packet.size();
}

Status receive(int socket, Incoming &message, int timeoutMs)
{
    pollfd waiting{socket, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&waiting, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return Status::TimedOut;
    if (ready < 0)
        return Status::Broken;

    QByteArray packet(qsizetype(kPacketLimit), Qt::Uninitialized);
    iovec io{packet.data(), size_t(packet.size())};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxBlocks)] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got;
    do {
        // MSG_CMSG_CLOEXEC keeps received memfds from being inherited by a helper spawned later.
        got = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    // Zero bytes means the peer closed its end, reported as Closed like a reset connection.
    if (got == 0)
        return Status::Closed;
    if (got < 0)
        return errno == ECONNRESET ? Status::Closed : Status::Broken;

    std::vector<int> fds;
    for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            const size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const int *p = reinterpret_cast<const int *>(CMSG_DATA(c));
            fds.insert(fds.end(), p, p + n);
        }
    }
    size_t nextFd = 0;
    // Descriptors before nextFd already belong to Blocks in message; only the rest are closed, so
    // none is closed twice or leaked.
    auto closeAll = [&] {
        for (size_t i = nextFd; i < fds.size(); ++i)
            ::close(fds[i]);
        return Status::Broken;
    };
    if ((header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0)
        return closeAll();
    // A note is no message: the caller keeps waiting and message stays as it was.
    if (isNote(packet.constData(), size_t(got)) && fds.empty())
        return Status::Alive;

    const char *p = packet.constData();
    const char *end = p + got;
    auto take = [&](void *out, size_t size) {
        if (size_t(end - p) < size)
            return false;
        std::memcpy(out, p, size);
        p += size;
        return true;
    };
    uint64_t counts[2];
    // Counts are bounded before anything is sized from them.
    if (!take(counts, sizeof counts) || counts[0] > kMaxInts || counts[1] > kMaxBlocks)
        return closeAll();
    message.ints.assign(counts[0], 0);
    if (!take(message.ints.data(), counts[0] * sizeof(int64_t)))
        return closeAll();
    std::vector<BlockHeader> blocks(counts[1]);
    if (!take(blocks.data(), blocks.size() * sizeof(BlockHeader)))
        return closeAll();
    message.blocks.clear();
    for (const BlockHeader &block : blocks) {
        if (block.inPacket) {
            // Each inline size is checked against what is left in the packet before copying.
            if (size_t(end - p) < block.size)
                return closeAll();
            message.blocks.emplace_back(QByteArray(p, qsizetype(block.size)));
            p += block.size;
        } else {
            // Memfd blocks take descriptors in order; a missing, unsealed or too short one refuses
            // the whole message.
            if (nextFd >= fds.size() || !sealedSize(fds[nextFd], block.size))
                return closeAll();
            message.blocks.emplace_back(fds[nextFd++], block.size);
        }
    }
    for (size_t i = nextFd; i < fds.size(); ++i)
        ::close(fds[i]);
    return Status::Ok;
}

Status receiveAnswer(int socket, Incoming &message, int silenceMs)
{
    Status status;
    do {
        // Each note restarts the wait with the full silenceMs, so an active sender never times out
        // while a silent one does.
        status = receive(socket, message, silenceMs);
    } while (status == Status::Alive);
    return status;
}

} // namespace pluginprotocol
