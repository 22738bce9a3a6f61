/*
 * Builds the compiler's Japanese diagnostic texts. Small helpers put a character in single quotes
 * or a name in single or double quotes, and each message function joins one of them with fixed
 * wording. Names must already be UTF-8; the page compiler converts them with sjis::toUtf8 before
 * passing them in. The fixed texts for errors that need no name are plain constants.
 */
#include "Messages.h"

namespace scompiler::messages {

namespace {

// The character goes in as a single byte, so it is only valid UTF-8 when it is ASCII; the callers
// pass punctuation such as ':' or '}'.
std::string quoted(char c)
{
    return std::string("'") + c + "'";
}

std::string named(const std::string &name)
{
    return "'" + name + "'";
}

std::string doubleQuoted(const std::string &name)
{
    return "\"" + name + "\"";
}

} // namespace

std::string expected(char c) { return quoted(c) + " がありません"; }
std::string unexpected(char c) { return "ここに " + quoted(c) + " は置けません"; }
std::string unknownCommand(const std::string &name) { return "不明なコマンドです: " + name; }
std::string undefinedVariable(const std::string &name) { return "変数 " + named(name) + " はどこでも代入されていません"; }
std::string undefinedLabel(const std::string &name) { return "ラベル " + doubleQuoted(name) + " はこのページにありません"; }
// The line is the 1-based line of the label's first definition, as lineAndColumn counts it.
std::string labelRedefined(const std::string &name, int line)
{
    return "ラベル " + doubleQuoted(name) + " はこのページの " + std::to_string(line) + " 行で定義済みです";
}
std::string undefinedFunction(const std::string &name) { return "関数 " + doubleQuoted(name) + " はプロジェクトにありません"; }
std::string functionRedefined(const std::string &name) { return "関数 " + named(name) + " はすでに定義されています"; }
std::string definedAsConstant(const std::string &name) { return named(name) + " はすでに定数として定義されています"; }
std::string definedAsVariable(const std::string &name) { return named(name) + " はすでに変数として使われています"; }
std::string constantRedefined(const std::string &name) { return "定数 " + named(name) + " はすでに定義されています"; }
// The name is what follows "#" in an expression; it is matched against the file part of each
// source entry.
std::string unknownSourceFile(const std::string &name) { return "ページ " + doubleQuoted(name) + " はコンパイラヘッダにありません"; }
std::string numberOutOfRange(const std::string &number) { return "数値が範囲を超えています: " + number; }
// The limit in the text matches the page compiler's largest variable number, 16383, since
// numbering starts at 0.
std::string variableOutOfRange(const std::string &name) { return "変数が多すぎます (16384 個まで): " + named(name); }

const char *const kIdentifierExpected = "名前か数値がありません";
const char *const kLabelExpected = "ラベル名がありません";
const char *const kNumberExpected = "数値がありません";
const char *const kUnfinishedString = "文字列が閉じていません";
const char *const kUnfinishedMessage = "メッセージが閉じていません";
const char *const kUnfinishedMenuItem = "メニュー項目が閉じていません";
const char *const kUnfinishedComment = "コメントが閉じていません";
const char *const kAsciiNotAllowed = "ここには半角文字を書けません";
const char *const kUnknownPragma = "不明な pragma です";
const char *const kUnknownConstType = "不明な定数の型です";
const char *const kUnwritableCharacter = "この文字 (0xA0) はページに書けません";
const char *const kInvalidCharacter = "Shift-JIS の文字ではないバイトがあります";
// Texts starting with "警告:" are told as warnings, not errors, so they do not make the compile fail
// by themselves.
const char *const kZuDeprecated = "警告: ZU コマンドは不要です。何も出力しません";
const char *const kControlCharacter = "警告: 制御文字があります";
const char *const kNestedTooDeep = "ブロックの入れ子が深すぎます";
const char *const kTooFewArguments = "引数が足りません";
const char *const kTooManyArguments = "引数が多すぎます";

} // namespace scompiler::messages
