#include "KitOutput.h"

#include "Codec.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace kitoutput {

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
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    bool invalid = false;
    const QString asCp932 = withoutPlaceholders(cp932::decode(bytes), &invalid);
    if (!invalid)
        return asCp932;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    return utf8.hasError() ? asCp932 : asUtf8;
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
            if (i - start >= kMaxLineBytes) {
                lines << m_pending.mid(start, i - start);
                start = i;
            }
            continue;
        }
        // A CR at the end of the chunk may be the first half of a CR LF.
        if (c == '\r' && i + 1 == size)
            break;
        lines << m_pending.mid(start, i - start);
        if (c == '\r' && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    m_pending.remove(0, start);
    return lines;
}

std::optional<QByteArray> LineSplitter::finish()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    QByteArray last = m_pending;
    m_pending.clear();
    if (last.endsWith('\r'))
        last.chop(1);
    return last;
}

std::optional<PlaceInLine> placeIn(const QString &line)
{
    // One file part for all five forms, so that the form whose file name
    // ends first wins.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\S.*?)(?: line (\d+) column (\d+)|\((\d+)(?:,\s*(\d+))?\)|:(\d+)(?::(\d+))?):)"));
    static const QRegularExpression digitsOnly(QStringLiteral(R"(^\d+$)"));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch() || digitsOnly.match(match.captured(1)).hasMatch())
        return std::nullopt;
    // Groups 2 and 3, 4 and 5, 6 and 7: line and column of each form.
    PlaceInLine found;
    found.place.file = match.captured(1);
    for (int group = 2; group <= 6; group += 2) {
        if (match.capturedStart(group) < 0)
            continue;
        found.place.line = std::max(1, match.captured(group).toInt());
        found.place.column = match.captured(group + 1).toInt();
        break;
    }
    found.start = int(match.capturedStart(1));
    found.length = int(match.capturedEnd(0) - 1 - found.start);
    return found;
}

Severity severityOf(const QString &line)
{
    static const QRegularExpression error(QStringLiteral(R"(\berror\b|エラー)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression warning(QStringLiteral(R"(\bwarning\b|警告)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (error.match(line).hasMatch())
        return Severity::Error;
    if (warning.match(line).hasMatch())
        return Severity::Warning;
    return Severity::None;
}

} // namespace kitoutput
