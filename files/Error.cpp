#include "Error.h"

#include <cerrno>
#include <cstring>

Error::Error(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

QString Error::reason(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM: return QStringLiteral("許可がありません");
    case ENOENT: return QStringLiteral("ファイルまたはフォルダがありません");
    case ENOTDIR: return QStringLiteral("フォルダではありません");
    case EISDIR: return QStringLiteral("フォルダです");
    case EROFS: return QStringLiteral("読み取り専用のファイルシステムです");
    case ENOSPC: return QStringLiteral("ディスクに空きがありません");
    case EEXIST: return QStringLiteral("すでに存在します");
    case ENAMETOOLONG: return QStringLiteral("名前が長すぎます");
    case EIO: return QStringLiteral("入出力エラーです");
    case EBUSY: return QStringLiteral("使用中です");
    case ENODEV: return QStringLiteral("装置がありません");
    default: return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

Error Error::cannotRead(const QString &path, int errorNumber)
{
    return Error(QStringLiteral("ファイル \"%1\" を開けません: %2").arg(path, reason(errorNumber)));
}

Error Error::cannotWrite(const QString &path, int errorNumber)
{
    return Error(QStringLiteral("ファイル \"%1\" に書き込めません: %2").arg(path, reason(errorNumber)));
}

Error Error::cannotListFolder(const QString &path, int errorNumber)
{
    return Error(QStringLiteral("フォルダ \"%1\" を読めません: %2").arg(path, reason(errorNumber)));
}
