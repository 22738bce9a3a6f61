#include "AldWriter.h"

#include "Error.h"

namespace aldwriter {

namespace {

constexpr qint64 kSector = 256;
constexpr qint64 kMaxSector = (qint64(1) << 24) - 1;

qint64 sectorsFor(qint64 bytes)
{
    return (bytes + kSector - 1) / kSector;
}

void appendLe(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void padToSector(QByteArray &out)
{
    out.append(QByteArray(qsizetype((kSector - out.size() % kSector) % kSector), '\0'));
}

quint64 fileTimeOf(qint64 unixSeconds)
{
    return quint64(unixSeconds) * 10000000ull + 116444736000000000ull;
}

} // namespace

qint64 recordHeaderSize(const QByteArray &name)
{
    return 16 + (name.size() + 1 + 15) / 16 * 16;
}

QByteArray volumeFile(const Links &links, int volume)
{
    std::vector<const Member *> own;
    for (const auto &link : links)
        if (link && link->volume == volume)
            own.push_back(&*link);
    const qint64 n = qint64(own.size());

    // Sector numbers first: the pointer table leads the file.
    std::vector<qint64> pointers;
    qint64 sector = sectorsFor(3 * (n + 2));
    pointers.push_back(sector);
    sector += sectorsFor(3 * qint64(links.size()));
    pointers.push_back(sector);
    for (const Member *m : own) {
        sector += sectorsFor(recordHeaderSize(m->name) + m->data.size());
        pointers.push_back(sector);
    }
    if (sector > kMaxSector)
        throw Error(QStringLiteral("アーカイブのボリューム %1 が大きすぎます（4 GiB まで）").arg(volume));

    QByteArray out;
    out.reserve(qsizetype(sector * kSector + 16));
    for (qint64 p : pointers)
        appendLe(out, quint64(p), 3);
    padToSector(out);

    std::vector<int> positionInVolume(27, 0);
    for (const auto &link : links) {
        if (!link) {
            appendLe(out, 0, 3);
            continue;
        }
        appendLe(out, quint64(link->volume), 1);
        appendLe(out, quint64(++positionInVolume[size_t(link->volume)]), 2);
    }
    padToSector(out);

    for (const Member *m : own) {
        const qint64 headerSize = recordHeaderSize(m->name);
        appendLe(out, quint64(headerSize), 4);
        appendLe(out, quint64(m->data.size()), 4);
        appendLe(out, fileTimeOf(m->modified), 8);
        out.append(m->name);
        out.append(QByteArray(qsizetype(headerSize - 16 - m->name.size()), '\0'));
        out.append(m->data);
        padToSector(out);
    }

    out.append("NL\x01\x00", 4);
    appendLe(out, 0x10, 4);
    appendLe(out, quint64(volume), 1);
    appendLe(out, quint64(n), 3);
    appendLe(out, 0, 4);
    return out;
}

} // namespace aldwriter
