#pragma once

#include "Bytes.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// Between the kit's QByteArray and the formats' bytes, without a copy: an
// archive's members and volumes may come to hundreds of MiB.
namespace formatbytes {

// Valid while `bytes` lives unchanged.
inline engine::ByteView view(const QByteArray &bytes)
{
    return {reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
}

// The vector's bytes, borrowed: valid while it lives unchanged.
inline QByteArray borrowed(const std::vector<uint8_t> &bytes)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace formatbytes
