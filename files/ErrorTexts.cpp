/*
 * Turns an errno value into a Japanese reason and appends it to a message naming a quoted path,
 * for a failed read, write or folder listing.
 */
#include "ErrorTexts.h"

#include <cerrno>
#include <cstring>

namespace errortexts {

std::string reason(int errorNumber)
{
    switch (errorNumber) {
    // EACCES and EPERM read alike to the user.
    case EACCES:
    case EPERM: return "許可がありません";
    case ENOENT: return "ファイルまたはフォルダがありません";
    case ENOTDIR: return "フォルダではありません";
    case EISDIR: return "フォルダです";
    case EROFS: return "読み取り専用のファイルシステムです";
    case ENOSPC: return "ディスクに空きがありません";
    case EEXIST: return "すでに存在します";
    case ENAMETOOLONG: return "名前が長すぎます";
    case EIO: return "入出力エラーです";
    case EBUSY: return "使用中です";
    case ENODEV: return "装置がありません";
    // Any other value gets the C library's own text from std::strerror.
    default: return std::strerror(errorNumber);
    }
}

std::string cannotRead(const std::string &path, int errorNumber)
{
    return "ファイル \"" + path + "\" を開けません: " + reason(errorNumber);
}

std::string cannotWrite(const std::string &path, int errorNumber)
{
    return "ファイル \"" + path + "\" に書き込めません: " + reason(errorNumber);
}

std::string cannotListFolder(const std::string &path, int errorNumber)
{
    return "フォルダ \"" + path + "\" を読めません: " + reason(errorNumber);
}

} // namespace errortexts
