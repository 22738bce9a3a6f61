#pragma once

#include <string>

// The Japanese texts of failed file operations, in UTF-8 and without Qt, so
// that a kit tool that loads no Qt tells them as the programs do (Error.h
// carries them in the programs).
namespace errortexts {

// The reason for an errno value, in Japanese where we have a text.
std::string reason(int errorNumber);

// 「ファイル "x" を開けません: 許可がありません」 and friends; the path in UTF-8.
std::string cannotRead(const std::string &path, int errorNumber);
std::string cannotWrite(const std::string &path, int errorNumber);
std::string cannotListFolder(const std::string &path, int errorNumber);

} // namespace errortexts
