#pragma once

#include <QString>

// What the kit's headers can hold: code page 932 text. A name or path that it
// cannot hold would reach the header as "?" and the linker would look for a
// file that does not exist, so such texts are refused before a build begins.
namespace headertext {

// Whether a header can hold the name: code page 932 text, every byte of it
// part of a character (a plug-in may hand over bytes that are none).
bool canHold(const QString &name);

// Throws Error naming what (e.g. "ALDファイル") and the text when a header
// cannot hold the text.
void require(const QString &what, const QString &text);

// The reason given for a file left out because a header cannot hold its name.
QString nameRefused();

} // namespace headertext
