#pragma once

#include <cstddef>
#include <string_view>

// The catalogue's command words as the scanner looks them up: a trie of the
// mnemonics as typed (without their separator), built once.
namespace scenario::catalogue {

struct Match
{
    std::size_t length = 0;   // of the command word in the text, 0 for none
    int commandNumber = 0;
};

// The longest mnemonic that the text at this place starts with, as the
// compiler reads an upper-case command word ("CFX" is "CF" before "X"). A
// mnemonic with a sign or blank in it ("LH?", "LL 0") also answers for its
// leading letters when they stand as a word of their own ("LL 1,").
Match longestAt(const unsigned char *text, std::size_t available);

// The command number of exactly this word ("grBlt", "~FS"), or 0.
int numberOfWord(std::string_view word);

// Whether the catalogue writes the mnemonic with its first separator "," so
// that the first comma after the word is no boundary between values ("B1,").
bool carriesComma(int commandNumber);

} // namespace scenario::catalogue
