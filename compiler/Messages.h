/*
 * Declares the message builders and fixed message texts that the page compiler hands to its error
 * and warning reports. Each builder returns a complete message, with the name or character it
 * receives already put in quotes. Any name passed in must be UTF-8, not the page's Shift-JIS
 * bytes.
 */
#pragma once

#include <string>

// The compiler's messages, in Japanese. Names and texts quoted in them are
// UTF-8.
namespace scompiler::messages {

std::string expected(char c);                      // 「':' がありません」
std::string unexpected(char c);
std::string unknownCommand(const std::string &name);
std::string undefinedVariable(const std::string &name);
std::string undefinedLabel(const std::string &name);
// firstLine is the line where the label was first defined on the page, not the line of the
// duplicate.
std::string labelRedefined(const std::string &name, int firstLine);
std::string undefinedFunction(const std::string &name);
std::string functionRedefined(const std::string &name);
std::string definedAsConstant(const std::string &name);
std::string definedAsVariable(const std::string &name);
std::string constantRedefined(const std::string &name);
std::string unknownSourceFile(const std::string &name);
std::string numberOutOfRange(const std::string &number);
std::string variableOutOfRange(const std::string &name);
// The fixed texts are defined in Messages.cpp and need no argument.
extern const char *const kIdentifierExpected;
extern const char *const kLabelExpected;
extern const char *const kNumberExpected;
extern const char *const kUnfinishedString;
extern const char *const kUnfinishedMessage;
extern const char *const kUnfinishedMenuItem;
extern const char *const kUnfinishedComment;
extern const char *const kAsciiNotAllowed;
extern const char *const kUnknownPragma;
extern const char *const kUnknownConstType;
extern const char *const kInvalidCharacter;
extern const char *const kUnwritableCharacter;
extern const char *const kZuDeprecated;
extern const char *const kControlCharacter;
extern const char *const kNestedTooDeep;
extern const char *const kTooFewArguments;
extern const char *const kTooManyArguments;

} // namespace scompiler::messages
