#include "Codec.h"
#include "LargeBlocks.h"

#include <QList>

#include <iconv.h>

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>

namespace cp932 {

namespace {

constexpr char16_t kNoCharacter = 0;
constexpr uint16_t kNoCode = 0xFFFF;
constexpr char16_t kPlaceholderHigh = 0xDBFF; // high surrogate of U+10FE00..U+10FEFF
constexpr char16_t kPlaceholderLowBase = 0xDE00;

bool isLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(uint8_t b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// glibc's CP932 mapping, read out once into tables. Only codes that encode back
// to themselves are kept, which drops the duplicate codes and makes decode and
// encode exact inverses; the tables are also far quicker than iconv per call.
struct Tables
{
    std::array<int32_t, 256> single;      // character of a one-byte code, -1 for none
    std::array<char16_t, 65536> pair;     // character of lead << 8 | trail, 0 for none
    std::array<uint16_t, 65536> reverse;  // code of a BMP character, kNoCode for none
    // The UTF-8 form of single and pair: bytes in the low three bytes (first
    // byte lowest), the length in the top byte, 0 for none.
    std::array<uint32_t, 256> singleUtf8;
    std::array<uint32_t, 65536> pairUtf8;
};

uint32_t packedUtf8(char16_t c)
{
    if (c < 0x80)
        return 1u << 24 | c;
    if (c < 0x800)
        return 2u << 24 | (0x80u | (c & 0x3F)) << 8 | (0xC0u | c >> 6);
    return 3u << 24 | (0x80u | (c & 0x3F)) << 16 | (0x80u | (c >> 6 & 0x3F)) << 8 | (0xE0u | c >> 12);
}

class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_handle(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (m_handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // The whole input as exactly one output unit of outSize bytes, else false.
    bool convertOne(const char *in, size_t inSize, char *out, size_t outSize)
    {
        if (m_handle == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char *inPtr = const_cast<char *>(in);
        char *outPtr = buffer;
        size_t inLeft = inSize;
        size_t outLeft = sizeof buffer;
        if (iconv(m_handle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        if (iconv(m_handle, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        if (inLeft != 0 || size_t(outPtr - buffer) != outSize)
            return false;
        std::memcpy(out, buffer, outSize);
        return true;
    }

private:
    iconv_t m_handle;
};

std::unique_ptr<Tables> buildTables()
{
    auto t = std::make_unique<Tables>();
    t->single.fill(-1);
    t->pair.fill(kNoCharacter);
    t->reverse.fill(kNoCode);
    t->singleUtf8.fill(0);
    t->pairUtf8.fill(0);

    Converter decoder("UTF-16LE", "CP932");
    Converter encoder("CP932", "UTF-16LE");

    auto character = [&](const char *code, size_t size) -> int32_t {
        char unit[2];
        if (!decoder.convertOne(code, size, unit, 2))
            return -1;
        const char16_t c = char16_t(uint8_t(unit[0]) | uint8_t(unit[1]) << 8);
        char back[2];
        if (!encoder.convertOne(unit, 2, back, size) || std::memcmp(back, code, size) != 0)
            return -1;
        return c;
    };

    for (int b = 0; b < 256; ++b) {
        if (isLeadByte(uint8_t(b)))
            continue;
        const char code = char(b);
        const int32_t c = character(&code, 1);
        t->single[b] = c;
        if (c >= 0)
            t->reverse[c] = uint16_t(b);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(uint8_t(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isTrailByte(uint8_t(trail)))
                continue;
            const char code[2] = {char(lead), char(trail)};
            const int32_t c = character(code, 2);
            if (c <= 0 || t->reverse[c] != kNoCode)
                continue;
            t->pair[lead << 8 | trail] = char16_t(c);
            t->reverse[c] = uint16_t(lead << 8 | trail);
        }
    }
    for (int b = 0; b < 256; ++b)
        t->singleUtf8[b] = t->single[b] >= 0 ? packedUtf8(char16_t(t->single[b])) : 0;
    for (int code = 0; code < 65536; ++code)
        t->pairUtf8[code] = t->pair[code] != kNoCharacter ? packedUtf8(t->pair[code]) : 0;
    return t;
}

const Tables &tables()
{
    static const std::unique_ptr<Tables> built = buildTables();
    return *built;
}

// Where a run of ASCII bytes ends, eight bytes at a time.
size_t asciiRunEnd(const uint8_t *s, size_t i, size_t n)
{
    while (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, s + i, 8);
        if (word & 0x8080808080808080ull)
            break;
        i += 8;
    }
    while (i < n && s[i] < 0x80)
        ++i;
    return i;
}

qsizetype nonAsciiCount(const QByteArray &bytes)
{
    const auto *s = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t n = size_t(bytes.size());
    qsizetype count = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, s + i, 8);
        // The high bits moved to the low bit of each byte, summed by the multiply.
        count += qsizetype(((word & 0x8080808080808080ull) >> 7) * 0x0101010101010101ull >> 56);
    }
    for (; i < n; ++i)
        count += s[i] >> 7;
    return count;
}

// Walks the bytes and hands each piece to the sink: a run of ASCII bytes, a
// one- or two-byte code (which the sink turns down when it is no character),
// or a placeholder for one byte. One place holds the rules of what a
// character is, for both decoders.
template<typename Sink>
void walk(const QByteArray &bytes, Sink &sink)
{
    const auto *s = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t n = size_t(bytes.size());
    size_t i = 0;
    while (i < n) {
        const uint8_t b = s[i];
        if (b < 0x80) {
            const size_t end = asciiRunEnd(s, i, n);
            sink.ascii(s + i, end - i);
            i = end;
        } else if (isLeadByte(b) && i + 1 < n && isTrailByte(s[i + 1])) {
            if (!sink.pair(uint16_t(b << 8 | s[i + 1]))) {
                sink.placeholder(b);
                sink.placeholder(s[i + 1]);
            }
            i += 2;
        } else {
            if (!sink.single(b))
                sink.placeholder(b);
            ++i;
        }
    }
}

struct Utf16Sink
{
    const Tables &t;
    char16_t *out;
    void ascii(const uint8_t *s, size_t count)
    {
        for (size_t k = 0; k < count; ++k)
            *out++ = s[k];
    }
    bool pair(uint16_t code)
    {
        const char16_t c = t.pair[code];
        if (c == kNoCharacter)
            return false;
        *out++ = c;
        return true;
    }
    bool single(uint8_t b)
    {
        if (t.single[b] < 0)
            return false;
        *out++ = char16_t(t.single[b]);
        return true;
    }
    void placeholder(uint8_t b)
    {
        *out++ = kPlaceholderHigh;
        *out++ = char16_t(kPlaceholderLowBase + b);
    }
};

class Utf8Sink
{
public:
    // Writes into a buffer of the given size. Without a receiver the buffer
    // grows when it is full; with one, what it holds is handed over and the
    // buffer is used again.
    Utf8Sink(const Tables &t, qsizetype size, const std::function<void(QByteArrayView)> &receiver = {})
        : m_t(t), m_receiver(receiver)
    {
        m_out.resize(std::max(size, kSmallest));
        m_at = m_out.data();
        m_end = m_at + m_out.size();
    }
    void ascii(const uint8_t *s, size_t count)
    {
        // Runs between Japanese characters are mostly a few bytes long.
        if (count < 16) {
            makeRoom(count);
            for (size_t k = 0; k < count; ++k)
                m_at[k] = char(s[k]);
            m_at += count;
            return;
        }
        while (count > 0) {
            makeRoom(std::min<size_t>(count, m_out.size()));
            const size_t now = std::min(count, size_t(m_end - m_at));
            std::memcpy(m_at, s, now);
            m_at += now;
            s += now;
            count -= now;
        }
    }
    bool pair(uint16_t code) { return put(m_t.pairUtf8[code]); }
    bool single(uint8_t b) { return put(m_t.singleUtf8[b]); }
    void placeholder(uint8_t b)
    {
        const char32_t c = kPlaceholderBase + b;
        makeRoom(kMostPerStep);
        *m_at++ = char(0xF0 | c >> 18);
        *m_at++ = char(0x80 | (c >> 12 & 0x3F));
        *m_at++ = char(0x80 | (c >> 6 & 0x3F));
        *m_at++ = char(0x80 | (c & 0x3F));
    }
    QByteArray take()
    {
        m_out.resize(m_at - m_out.constData());
        return std::move(m_out);
    }
    // Hands over what is left.
    void finish() { handOver(); }

private:
    // Packed as in Tables: all four bytes are stored, the length counts.
    static_assert(std::endian::native == std::endian::little);
    bool put(uint32_t packed)
    {
        if (packed == 0)
            return false;
        makeRoom(kMostPerStep);
        std::memcpy(m_at, &packed, 4);
        m_at += packed >> 24;
        return true;
    }
    static constexpr qsizetype kMostPerStep = 4;
    // Short ASCII runs are written in one go.
    static constexpr qsizetype kSmallest = 16;

    void handOver()
    {
        if (m_at > m_out.constData())
            m_receiver(QByteArrayView(m_out.constData(), m_at - m_out.constData()));
        m_at = m_out.data();
    }

    void makeRoom(size_t count)
    {
        if (size_t(m_end - m_at) >= count)
            return;
        if (m_receiver) {
            handOver();
            return;
        }
        const qsizetype used = m_at - m_out.constData();
        m_out.resize(std::max(2 * m_out.size(), used + qsizetype(count)));
        m_at = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }

    const Tables &m_t;
    const std::function<void(QByteArrayView)> m_receiver;
    QByteArray m_out;
    char *m_at;
    char *m_end;
};

// Counts the bytes that Utf8Sink would write.
struct Utf8SizeSink
{
    const Tables &t;
    qsizetype size = 0;
    void ascii(const uint8_t *, size_t count) { size += qsizetype(count); }
    bool pair(uint16_t code) { return add(t.pairUtf8[code]); }
    bool single(uint8_t b) { return add(t.singleUtf8[b]); }
    void placeholder(uint8_t) { size += 4; }
    bool add(uint32_t packed)
    {
        size += packed >> 24;
        return packed != 0;
    }
};

// Calls put(byte) for each byte of the code page 932 form of text; returns
// false when some character had none and "?" was put in its place.
template<typename Put>
bool encodeTo(const QString &text, Put put)
{
    const Tables &t = tables();
    bool complete = true;
    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            put(uint8_t(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            const int byte = placeholderByte(QChar::surrogateToUcs4(c, s[i + 1]));
            ++i;
            if (byte >= 0) {
                put(uint8_t(byte));
                continue;
            }
        } else {
            const uint16_t code = QChar::isSurrogate(c) ? kNoCode : t.reverse[c];
            if (code != kNoCode) {
                if (code > 0xFF)
                    put(uint8_t(code >> 8));
                put(uint8_t(code));
                continue;
            }
        }
        put(uint8_t('?'));
        complete = false;
    }
    return complete;
}

} // namespace

int placeholderByte(char32_t codePoint)
{
    if (codePoint >= kPlaceholderBase && codePoint <= kPlaceholderBase + 0xFF)
        return int(codePoint - kPlaceholderBase);
    return -1;
}

QString withBytesShown(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (const int byte = placeholderByte(c); byte >= 0)
            shown += QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

QString decode(const QByteArray &bytes)
{
    QString text(bytes.size() * 2, Qt::Uninitialized);
    Utf16Sink sink{tables(), reinterpret_cast<char16_t *>(text.data())};
    walk(bytes, sink);
    text.resize(sink.out - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}

QByteArray decodeToUtf8(const QByteArray &bytes)
{
    // Room for any valid text (a character takes at most three bytes for its
    // two, or for one byte of half-width katakana); placeholders may need more.
    Utf8Sink sink(tables(), bytes.size() + 2 * nonAsciiCount(bytes));
    walk(bytes, sink);
    return sink.take();
}

void decodeToUtf8(const QByteArray &bytes, qsizetype pieceSize, const std::function<void(QByteArrayView)> &receiver)
{
    Utf8Sink sink(tables(), pieceSize, receiver);
    walk(bytes, sink);
    sink.finish();
}

qsizetype utf8Size(const QByteArray &bytes)
{
    Utf8SizeSink sink{tables()};
    walk(bytes, sink);
    return sink.size;
}

QByteArray encode(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char *out = bytes.data();
    encodeTo(text, [&out](uint8_t b) { *out++ = char(b); });
    bytes.resize(out - bytes.constData());
    return bytes;
}

QByteArray encodeFromUtf8(const QByteArray &utf8)
{
    // No character takes more bytes here than in UTF-8.
    QByteArray bytes(utf8.size(), Qt::Uninitialized);
    largeblocks::adviseHugePages(bytes.data(), std::size_t(bytes.size()));
    char *out = bytes.data();
    // A megabyte at a time, each piece ending before a character's lead byte,
    // so that a large document is never held as UTF-16 whole.
    constexpr qsizetype kPiece = 1 << 20;
    const QByteArrayView text(utf8);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = std::min(at + kPiece, text.size());
        for (int back = 0; back < 3 && end < text.size() && (uint8_t(text[end]) & 0xC0) == 0x80; ++back)
            --end;
        encodeTo(QString::fromUtf8(text.sliced(at, end - at)), [&out](uint8_t b) { *out++ = char(b); });
        at = end;
    }
    bytes.resize(out - bytes.constData());
    return bytes;
}

bool canEncode(const QString &text)
{
    return encodeTo(text, [](uint8_t) {});
}

} // namespace cp932
