/*
 * Turns a tool's output bytes into text. LineSplitter keeps the unfinished tail of the stream in
 * m_pending between feed calls and releases it at finish. RunDecoder lets the first non-ASCII line
 * of a run choose UTF-8 or code page 932, and decodeLine settles any single line. decodeText
 * chains a splitter and one decoder over a whole buffer, so that "a\r\nb" becomes "a\nb".
 */
#include "ToolOutput.h"

#include "Codec.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace tooloutput {

namespace {

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

// The codec's placeholders are surrogate pairs; every other character of
// its output stays as it is.
QString withoutPlaceholders(const QString &text, bool *found = nullptr)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size()
            && cp932::placeholderByte(QChar::surrogateToUcs4(text[i], text[i + 1])) >= 0) {
            out += QChar(QChar::ReplacementCharacter);
            ++i;
            if (found)
                *found = true;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

QString decodeLine(const QByteArray &bytes)
{
    // Plain ASCII reads the same in every encoding here, so both decoders are skipped.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    bool invalid = false;
    const QString asCp932 = withoutPlaceholders(cp932::decode(bytes), &invalid);
    // A placeholder means some byte was not code page 932; only then is UTF-8 tried.
    if (!invalid)
        return asCp932;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    // When UTF-8 fails too, the code page 932 reading is kept, with U+FFFD for each unreadable
    // byte.
    return utf8.hasError() ? asCp932 : asUtf8;
}

QString RunDecoder::decode(const QByteArray &line)
{
    if (isAscii(line))
        return QString::fromLatin1(line);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(line);
    // ASCII lines return early, so the first non-ASCII line is the one that decides for the whole
    // run.
    if (m_choice == Choice::Undecided)
        m_choice = utf8.hasError() ? Choice::Cp932 : Choice::Utf8;
    if (m_choice == Choice::Utf8 && !utf8.hasError())
        return asUtf8;
    // This covers a code page 932 run and a UTF-8 run's invalid line; decodeLine may still read a
    // line of a code page 932 run as UTF-8.
    return decodeLine(line);
}

QList<QByteArray> LineSplitter::feed(const QByteArray &chunk)
{
    QList<QByteArray> lines;
    m_pending += chunk;
    const char *data = m_pending.constData();
    const qsizetype size = m_pending.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r') {
            // Once 65536 bytes have gathered without a break, they become a line and a new line
            // starts at the current byte.
            if (i - start >= kMaxLineBytes) {
                lines << m_pending.mid(start, i - start);
                start = i;
            }
            continue;
        }
        // A CR at the end of the chunk may be the first half of a CR LF.
        if (c == '\r' && i + 1 == size)
            break;
        // For a CR at the end of the chunk, the break above leaves it in m_pending so that the
        // next feed can pair it with its LF.
        lines << m_pending.mid(start, i - start);
        // data[i + 1] exists here, because the break above handled a CR in the last position.
        if (c == '\r' && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Everything from start on, such as a partial line or a held-back CR, waits for the next feed.
    m_pending.remove(0, start);
    return lines;
}

std::optional<QByteArray> LineSplitter::finish()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    QByteArray last = m_pending;
    m_pending.clear();
    // A CR held back at the end of the stream had no LF after it, and as a line break it is
    // dropped.
    if (last.endsWith('\r'))
        last.chop(1);
    return last;
}

QString decodeText(const QByteArray &bytes)
{
    LineSplitter splitter;
    QList<QByteArray> lines = splitter.feed(bytes);
    // Output without a final line break still yields its last line.
    if (const std::optional<QByteArray> last = splitter.finish())
        lines << *last;
    RunDecoder decoder;
    QStringList texts;
    for (const QByteArray &line : lines)
        texts << decoder.decode(line);
    return texts.join(u'\n');
}

} // namespace tooloutput
