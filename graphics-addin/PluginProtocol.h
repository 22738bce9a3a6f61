#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

// The messages between PIXA and its plug-in helper process, over a
// SOCK_SEQPACKET socket pair: one packet per message, so a message is never
// split or merged. A message is a list of integers and a list of byte blocks.
// Small blocks travel inside the packet; large ones (pictures, member bytes,
// member records) in a memfd passed along with it, so they are written once
// and mapped, not pushed through the socket.
namespace pluginprotocol {

enum class Request : int64_t {
    Load = 1,          // ints: table size; blocks: the plug-in paths, NUL-separated
                       // -> blocks: '1' or '0' per path tried (it stops when full)
    PluginInfo,        // ints: plug-in, number, buffer length -> ints: result; blocks: text
    IsSupportedFile,   // ints: plug-in; blocks: path -> ints: result
    IsSupportedMemory, // ints: plug-in; blocks: name, first bytes -> ints: result
    GetPictureFile,    // ints: plug-in, offset; blocks: path -> ints: result; blocks: info, bits
    GetPictureMemory,  // ints: plug-in; blocks: name, bytes -> same
    GetArchiveInfo,    // ints: plug-in, record limit; blocks: path -> ints: result; blocks: records
    GetFile,           // ints: plug-in, position, size; blocks: path -> ints: result; blocks: bytes
    Unload,            // frees the libraries in table order -> nothing
    PluginFormats,     // ints: plug-in, buffer length, most formats -> blocks: formatAnswers()
};

// A block of bytes that was received: held in the packet or in a memfd. A
// memfd is taken only when it is sealed against shrinking, growing and
// writing, so that the sender cannot pull its pages away or change them while
// they are read; it is mapped on first use, so that the receiver can judge
// the announced size before anything is mapped.
class Block
{
public:
    Block() = default;
    explicit Block(QByteArray bytes);
    Block(int fd, size_t size); // takes the fd, which sealedSize() has approved
    ~Block();
    Block(Block &&other) noexcept;
    Block &operator=(Block &&other) noexcept;
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;

    // Maps the memfd when it is not yet; throws std::bad_alloc when it cannot.
    const char *data() const;
    size_t size() const { return m_fd >= 0 ? m_size : size_t(m_bytes.size()); }
    QByteArray bytes() const { return QByteArray(data(), qsizetype(size())); }

private:
    void release();

    QByteArray m_bytes;
    int m_fd = -1;
    size_t m_size = 0;
    mutable void *m_map = nullptr;
};

// Whether the memfd carries the seals a Block needs and holds at least size
// bytes.
bool sealedSize(int fd, size_t size);

// What is sent: integers and blocks of bytes. A QByteArray is kept (shared,
// not copied); raw bytes are a view of memory the sender keeps until sent.
struct Outgoing
{
    struct Raw
    {
        const void *data;
        size_t size;
    };
    std::vector<int64_t> ints;
    std::vector<Raw> blocks;
    std::vector<QByteArray> kept;
    Outgoing &add(int64_t value) { ints.push_back(value); return *this; }
    Outgoing &add(const void *data, size_t size)
    {
        blocks.push_back({data, size});
        return *this;
    }
    Outgoing &add(const QByteArray &bytes)
    {
        kept.push_back(bytes);
        return add(kept.back().constData(), size_t(bytes.size()));
    }
};

struct Incoming
{
    std::vector<int64_t> ints;
    std::vector<Block> blocks;
    int64_t intAt(size_t i) const { return i < ints.size() ? ints[i] : 0; }
    const Block &blockAt(size_t i) const;
};

// GetPluginInfo's answers for 2n+2 (patterns) and 2n+3 (description), for
// n = 0, 1, ... until both answer 0: one call for what the file-type filter
// needs of a plug-in, instead of one call per number.
struct FormatAnswer
{
    int patternsResult = 0;
    QByteArray patterns;
    int descriptionResult = 0;
    QByteArray description;
};
QByteArray packFormatAnswers(const QList<FormatAnswer> &answers);
QList<FormatAnswer> unpackFormatAnswers(const QByteArray &bytes);

// Alive: a note that the sender is still at work (it is writing a large
// block); the message itself is still to come.
enum class Status { Ok, Alive, Closed, TimedOut, Broken };

// Sends one message; false when the other side is gone. While it writes a
// large block it sends notes, so that a receiver who waits for it counts
// only the time in which nothing happens.
bool send(int socket, const Outgoing &message);
// Waits at most timeoutMs (-1: for ever) for one message or note.
Status receive(int socket, Incoming &message, int timeoutMs);
// The same, with the limit counted again from every note.
Status receiveAnswer(int socket, Incoming &message, int silenceMs);

} // namespace pluginprotocol
