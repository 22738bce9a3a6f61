/*
 * Builds and parses the protocol's message framing. frame puts a Content-Length header and blank
 * line before a body. FrameReader keeps unfinished bytes between calls to take, cuts out each body
 * once all of it has arrived, and drops any header block that has no usable length.
 */
#include "MessageFraming.h"

namespace dap {

namespace {

constexpr char kHeaderEnd[] = "\r\n\r\n";

// The Content-Length of a header block, -1 when it names none.
qsizetype contentLengthOf(const QByteArray &headers)
{
    // Header names are matched ignoring case and surrounding blanks, and the first matching line
    // wins; the trailing "\r" of a line is trimmed before parsing, so "Content-Length: 12\r" gives
    // 12.
    for (const QByteArray &line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
            continue;
        bool ok = false;
        const qsizetype length = line.mid(colon + 1).trimmed().toLongLong(&ok);
        return ok && length >= 0 ? length : -1;
    }
    return -1;
}

} // namespace

QByteArray frame(const QByteArray &json)
{
    return "Content-Length: " + QByteArray::number(json.size()) + kHeaderEnd + json;
}

QList<QByteArray> FrameReader::take(const QByteArray &bytes)
{
    m_buffer += bytes;
    QList<QByteArray> bodies;
    for (;;) {
        const qsizetype headerEnd = m_buffer.indexOf(kHeaderEnd);
        if (headerEnd < 0)
            break;
        // sizeof counts the array's closing zero, hence the -1: the body starts 4 bytes after
        // headerEnd.
        const qsizetype bodyStart = headerEnd + qsizetype(sizeof kHeaderEnd) - 1;
        const qsizetype length = contentLengthOf(m_buffer.left(headerEnd));
        // The whole header block, blank line included, is dropped, and the search goes on in the
        // bytes after it.
        if (length < 0) {
            m_buffer.remove(0, bodyStart);
            continue;
        }
        // The body is incomplete, for example length 10 with 6 bytes after the header. The buffer
        // stays as it is for the next take.
        if (m_buffer.size() - bodyStart < length)
            break;
        bodies.append(m_buffer.mid(bodyStart, length));
        m_buffer.remove(0, bodyStart + length);
    }
    return bodies;
}

} // namespace dap
