#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// Writes the volume files of an ALD archive set in the layout every reader
// of the engine's archives follows: 256-byte sectors, a pointer table, the
// set's whole link table in every volume, member records, a 16-byte footer.
namespace aldwriter {

struct Member
{
    int volume = 1;           // 1 … 26
    QByteArray name;          // code page 932, no folder part
    qint64 modified = 0;      // Unix seconds
    QByteArray data;
};

// Index k holds link number k + 1; an empty entry keeps its number free.
using Links = std::vector<std::optional<Member>>;

// The file of one volume. Members of other volumes appear only in its link
// table. Throws Error when the volume outgrows the format's 24-bit sector
// numbers.
QByteArray volumeFile(const Links &links, int volume);

// Bytes before a member's data: its fixed fields and the name with its NUL,
// padded to 16.
qint64 recordHeaderSize(const QByteArray &name);

} // namespace aldwriter
