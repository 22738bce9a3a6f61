#pragma once

#include <QString>

#include <optional>

// What the kit's tools print, read without a window: the scenario places its
// lines name and whether they speak of an error or a warning. Lines and their
// text come from text/'s ToolOutput.
namespace kitoutput {

// A place in a scenario that a line names, as the tool wrote it.
struct Place
{
    QString file;     // relative to the folder the tool ran in, or absolute
    int line = 1;     // from 1
    int column = 0;   // from 1; 0 when the line names none
};

struct PlaceInLine
{
    Place place;
    int start = 0;    // where the place's text begins in the line, in characters
    int length = 0;
};

// The place at the start of a line in one of the forms the kit's and other
// compilers write: "FILE line N column M:", "FILE(N,M):", "FILE(N):",
// "FILE:N:M:" and "FILE:N:". Words before the file ("Error: FILE(N):")
// are not part of it.
std::optional<PlaceInLine> placeIn(const QString &line);

enum class Severity { None, Warning, Error };

// Told by the words error / エラー and warning / 警告; a line with both is an
// error, unless the words after its place begin with the warning.
Severity severityOf(const QString &line);

// What a tool says about a place: "FILE line N column M: message" and the
// other forms of placeIn(). A line that names a place speaks of an error
// unless it says it is a warning.
struct Message
{
    Place place;
    Severity severity = Severity::Error;
    QString text;   // what follows the place
};
std::optional<Message> messageIn(const QString &line);

} // namespace kitoutput
