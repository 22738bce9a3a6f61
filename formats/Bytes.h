#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Bytes of a file that anybody may have written. Every read is checked
// against the end, and a read past it throws BrokenData, which the plug-ins
// turn into their error return; no decoder ever touches a byte outside.
// Files are written into a growing vector, integers little-endian as read.
namespace engine {

class BrokenData : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void broken(const char *what)
{
    throw BrokenData(what);
}

// What is asked cannot be written in the format (a side or a volume larger
// than its fields hold). Thrown before anything is written, so callers tell
// it in their own words.
class BeyondFormat : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ByteView
{
    const uint8_t *data = nullptr;
    size_t size = 0;

    bool has(uint64_t offset, uint64_t count) const
    {
        return offset <= size && count <= size - offset;
    }
    ByteView from(uint64_t offset) const
    {
        if (offset > size)
            broken("offset past the end");
        return {data + offset, size_t(size - offset)};
    }
    ByteView slice(uint64_t offset, uint64_t count) const
    {
        if (!has(offset, count))
            broken("range past the end");
        return {data + offset, size_t(count)};
    }
    uint8_t u8(uint64_t offset) const
    {
        if (!has(offset, 1))
            broken("read past the end");
        return data[offset];
    }
    // Little-endian, as every integer in the engine's formats.
    uint64_t le(uint64_t offset, int count) const
    {
        if (!has(offset, uint64_t(count)))
            broken("read past the end");
        uint64_t v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = (v << 8) | data[offset + uint64_t(i)];
        return v;
    }
    uint16_t u16(uint64_t offset) const { return uint16_t(le(offset, 2)); }
    uint32_t u24(uint64_t offset) const { return uint32_t(le(offset, 3)); }
    uint32_t u32(uint64_t offset) const { return uint32_t(le(offset, 4)); }
    uint64_t u64(uint64_t offset) const { return le(offset, 8); }
};

// A stream read front to back, for the compressed pixel streams.
class Reader
{
public:
    explicit Reader(ByteView bytes) : m_bytes(bytes) {}
    uint8_t next() { return m_bytes.u8(m_at++); }
    uint16_t next16()
    {
        const uint16_t lo = next();
        return uint16_t(lo | (next() << 8));
    }
    size_t position() const { return m_at; }

private:
    ByteView m_bytes;
    size_t m_at = 0;
};

inline void appendLe(std::vector<uint8_t> &out, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Over bytes already there, such as a header's fields filled in late.
inline void putLe(std::vector<uint8_t> &out, size_t offset, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out.at(offset + size_t(i)) = uint8_t(value >> (8 * i));
}

inline void append(std::vector<uint8_t> &out, ByteView bytes)
{
    if (bytes.size > 0)
        out.insert(out.end(), bytes.data, bytes.data + bytes.size);
}

inline void appendZeros(std::vector<uint8_t> &out, size_t count)
{
    out.resize(out.size() + count);
}

} // namespace engine
