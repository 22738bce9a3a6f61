#pragma once

#include <cstdint>

// The kinds the scanner tells apart: of text, of tokens, of symbols.
namespace scenario {

// How the bytes of a text form characters. Files on disk are code page 932;
// the editor's document holds the UTF-8 that the codec made of them, whose
// placeholders (U+10FE00 + byte) stand for bytes that were no character.
enum class Encoding : std::uint8_t { ShiftJis, Utf8 };

// What a stretch of text is, for colouring.
enum class Token : std::uint8_t {
    Blank,              // blanks, tabs, line breaks
    Comment,            // "; …", "// …", "/* … */"
    Command,            // a command word the catalogue knows: "CF", "grBlt", "~FS", "A"
    UnknownCommand,     // a word at a statement's beginning the catalogue does not know
    Variable,           // a name inside arguments and expressions: "X", "D01", "GAMEDIR"
    Number,             // "640", "0x10"
    String,             // "\"run.exe\"", with its quotes
    Message,            // "'こんにちは'", with its quotes; unquoted double-byte text too
    LabelDefinition,    // "*name:"
    FunctionDefinition, // "**name" (its parameters are variables)
    Jump,               // jumps and calls: "@l:", "\l:", "~f", "&#x.adv:", "%#x.adv:"
    Return,             // "\0:", "%0:", "~0"
    Keyword,            // "const" (and its type word), "if", "else"
    Operator,           // operators and punctuation: "+", ",", ":", "!", "{", "}", "<", ">", "]"
    MenuItem,           // "$label$" and the closing "$" of a menu item
    Invalid,            // a byte that is no character (or its placeholder)
    Count
};

// What a name in a text is, for the outline, navigation and checks.
enum class SymbolKind : std::uint8_t {
    LabelDefinition,     // *name:
    FunctionDefinition,  // **name p1, p2:
    FunctionParameter,   // p1, p2 of a function definition
    ConstantDefinition,  // C1 of "const word C1 = 1:"
    LabelJump,           // @name:
    LabelCall,           // \name:
    MenuJump,            // $name$ of a menu item
    FunctionCall,        // ~name (a "~" word the catalogue does not know)
    PageJump,            // &#file.adv:
    PageCall,            // %#file.adv:
    Variable,            // a variable or constant used in arguments and expressions
    CommandWord,         // a command word at a statement's beginning, known or not
};

} // namespace scenario
